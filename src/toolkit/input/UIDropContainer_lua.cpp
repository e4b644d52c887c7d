/*
 * Exposes UIDropContainer to Lua, where a script can change reparentTarget to redirect later
 * drops.
 */
#include "script/Class.h"
#include "toolkit/input/UIDropContainer.h"

using namespace toolkit;

void RegisterUIDropContainer(lua_State* L) {
    script::Class<UIDropContainer>(L, "UIDropContainer")
        .Base<engine::Behaviour>()
        .Field("reparentTarget", &UIDropContainer::reparentTarget);
}
