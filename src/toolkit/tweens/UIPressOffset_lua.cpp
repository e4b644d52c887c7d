/*
 * Lets Lua set the hover and press offsets, on top of what UIPressMotion's binding offers.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/tweens/UIPressOffset.h"

using namespace toolkit;

void RegisterUIPressOffset(lua_State* L) {
    script::Class<UIPressOffset>(L, "UIPressOffset")
        .Base<UIPressMotion>()
        .Field("hover", &UIPressOffset::hover)
        .Field("pressed", &UIPressOffset::pressed);
}
