/*
 * Lets Lua set both end angles of a turn, on top of what UITweener's binding offers.
 */
#include <stdexcept>

#include "engine/Log.h"
#include "script/Class.h"
#include "toolkit/tweens/RotationTween.h"

using namespace toolkit;

void RegisterRotationTween(lua_State* L) {
    script::Class<RotationTween>(L, "RotationTween")
        .Base<UITweener>()
        .Field("from", &RotationTween::from)
        .Field("to", &RotationTween::to);
}
