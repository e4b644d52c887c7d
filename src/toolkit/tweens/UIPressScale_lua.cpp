/*
 * Lets Lua set the hover and press factors, on top of what UIPressMotion's binding offers.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/tweens/UIPressScale.h"

using namespace toolkit;

void RegisterUIPressScale(lua_State* L) {
    script::Class<UIPressScale>(L, "UIPressScale")
        .Base<UIPressMotion>()
        .Field("hover", &UIPressScale::hover)
        .Field("pressed", &UIPressScale::pressed);
}
