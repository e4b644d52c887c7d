/*
 * Gives the event components their two ways out to the scripts and one reading of touch and mouse.
 */
#include "system/ui/events/EventRaise.h"

#include "engine/Input.h"
#include "system/lua/CLuaManager.h"
#include "system/ui/CMonUIManager.h"

namespace uievents {

void Raise(const std::string& eventID, engine::GameObject* go, const std::string& targetKey) {
    if (eventID.empty()) return;
    // A null object is allowed and gives an empty view name.
    CMonUIManager::getInstance()->sendEvent(eventID, go, targetKey, go ? go->GetName() : std::string());
}

void Queue(const std::string& eventID, const script::Value& payload) {
    // Without a script manager the payload is dropped.
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->callLuaFunc(eventID, payload);
}

bool DeviceInputDown(int index) {
    using engine::Input;
    // Any touch hides the mouse, and a second finger makes this false even if the first has just
    // begun.
    if (Input::GetTouchCount() > 0)
        return Input::GetTouchCount() == 1 && index == 0 && Input::GetTouch(0).phase == engine::TouchPhase::Began;
    return index == 0 && Input::GetMouseButtonDown(0);
}

engine::Vector3 DeviceInputPosition(int index) {
    using engine::Input;
    if (Input::GetTouchCount() > index) {
        const engine::Vector2 p = Input::GetTouch(index).position;
        return {p.x, p.y, 0};
    }
    const engine::Vector3 m = Input::GetMousePosition();
    return {m.x, m.y, 0};
}

}  // namespace uievents
