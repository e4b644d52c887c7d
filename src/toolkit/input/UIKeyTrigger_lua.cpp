/*
 * Registers the key trigger with Lua as a Behaviour. keyCode crosses as an integer in both
 * directions, while isPressed has only a getter, so scripts cannot set the press state.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/input/UIKeyTrigger.h"

using namespace toolkit;

void RegisterUIKeyTrigger(lua_State* L) {
    script::Class<UIKeyTrigger>(L, "UIKeyTrigger")
        .Base<engine::Behaviour>()
        .Property(
            "keyCode", [](const UIKeyTrigger& k) { return static_cast<int>(k.keyCode); },
            [](UIKeyTrigger& k, int code) { k.keyCode = static_cast<engine::KeyCode>(code); })
        .Field("modifier", &UIKeyTrigger::modifier)
        .Field("action", &UIKeyTrigger::action)
        .Property("isPressed", &UIKeyTrigger::isPressed);
}
