/*
 * Lets Lua scripts read and set a dragger's target and its movement scale for each axis.
 */
#include "script/Class.h"
#include "toolkit/input/UIObjectDragger.h"

using namespace toolkit;

void RegisterUIObjectDragger(lua_State* L) {
    script::Class<UIObjectDragger>(L, "UIObjectDragger")
        .Base<engine::Behaviour>()
        .Field("target", &UIObjectDragger::target)
        .Field("dragMovement", &UIObjectDragger::dragMovement);
}
