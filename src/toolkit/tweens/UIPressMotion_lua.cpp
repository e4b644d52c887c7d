/*
 * Gives Lua the target and duration shared by the press helpers, and the current pose for reading
 * only.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/tweens/UIPressMotion.h"

using namespace toolkit;

void RegisterUIPressMotion(lua_State* L) {
    script::Class<UIPressMotion>(L, "UIPressMotion")
        .Base<engine::Behaviour>()
        .Field("tweenTarget", &UIPressMotion::tweenTarget)
        .Field("duration", &UIPressMotion::duration)
        .Property("pose", &UIPressMotion::pose);
}
