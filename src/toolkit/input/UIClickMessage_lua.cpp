/*
 * Exposes UIClickMessage to Lua, so scripts can set its target, function name, trigger and child
 * option and call Send; targetPath is not among the fields registered here.
 */
#include <stdexcept>
#include <string>

#include "script/Class.h"
#include "toolkit/input/UIClickMessage.h"

using namespace toolkit;

void RegisterUIClickMessage(lua_State* L) {
    script::Class<UIClickMessage>(L, "UIClickMessage")
        .Base<engine::Behaviour>()
        .Field("target", &UIClickMessage::target)
        .Field("functionName", &UIClickMessage::functionName)
        .Field("trigger", &UIClickMessage::trigger)
        .Field("includeChildren", &UIClickMessage::includeChildren)
        .Method("Send", &UIClickMessage::Send);
}
