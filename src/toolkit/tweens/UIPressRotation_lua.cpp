/*
 * Lets Lua set the hover and press angles, on top of what UIPressMotion's binding offers.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/tweens/UIPressRotation.h"

using namespace toolkit;

void RegisterUIPressRotation(lua_State* L) {
    script::Class<UIPressRotation>(L, "UIPressRotation")
        .Base<UIPressMotion>()
        .Field("hover", &UIPressRotation::hover)
        .Field("pressed", &UIPressRotation::pressed);
}
