#include "system/ui/events/CLongPress.h"

#include "engine/Time.h"
#include "system/ui/CMonUIManager.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

bool CLongPress::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name != toolkit::UIMessage::Press) return false;
    const bool* pressed = std::get_if<bool>(&arg);
    m_bPress = pressed && *pressed;
    if (m_bPress) _lastPress = engine::Time::GetRealtimeSinceStartupAsDouble();
    uievents::Raise(EventID, GetGameObject(), m_bPress ? "START" : "END");
    return true;
}

void CLongPress::Update() {
    if (!m_bPress || Duration <= 0) return;
    if (engine::Time::GetRealtimeSinceStartupAsDouble() - _lastPress <= Duration) return;
    m_bPress = false;
    if (EventID.empty()) return;
    engine::GameObject* go = GetGameObject();
    std::optional<std::string> key = targetKey;
    if (key && key->empty()) key = "ING";
    CMonUIManager::getInstance()->sendEventWith(EventID, go, std::move(key), go->GetName());
}

void CLongPress::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const CLongPress&>(source);
    EventID = o.EventID, targetKey = o.targetKey, Duration = o.Duration, m_UIManager = o.m_UIManager;
}
