/*
 * Reports the start, the long hold and the end of a press. ReceiveMessage stores the start time
 * and raises the outer two events; Update compares that time with the real clock and sends the
 * middle one through the UI manager.
 */
#include "system/ui/events/CLongPress.h"

#include "engine/ComponentFields.h"
#include "engine/Time.h"
#include "system/ui/CMonUIManager.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

void CLongPress::DeclareFields(engine::Fields<CLongPress>& f) {
    f.Field("EventID", &CLongPress::EventID)
        .Field("Duration", &CLongPress::Duration)
        // null: no key at all, unlike an empty one; CopyFrom copies it.
        .Custom("targetKey", [](CLongPress& c, const nlohmann::json& v) {
            if (v.is_null()) return c.targetKey.reset(), true;
            if (!v.is_string()) return false;
            return c.targetKey = v.get<std::string>(), true;
        });
}

bool CLongPress::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name != toolkit::UIMessage::Press) return false;
    const bool* pressed = std::get_if<bool>(&arg);
    // A message without a bool argument counts as a release.
    m_bPress = pressed && *pressed;
    if (m_bPress) _lastPress = engine::Time::GetRealtimeSinceStartupAsDouble();
    uievents::Raise(EventID, GetGameObject(), m_bPress ? "START" : "END");
    return true;
}

void CLongPress::Update() {
    // A Duration of zero or less turns the long-press event off, while "START" and "END" still
    // come.
    if (!m_bPress || Duration <= 0) return;
    if (engine::Time::GetRealtimeSinceStartupAsDouble() - _lastPress <= Duration) return;
    // Cleared before sending, so the event comes once per press; "END" doesn't depend on this
    // flag. With Duration 2, a press at 10.0 fires in the first update after 12.0.
    m_bPress = false;
    if (EventID.empty()) return;
    engine::GameObject* go = GetGameObject();
    std::optional<std::string> key = targetKey;
    // An absent key stays absent, "" becomes "ING", and other text is sent unchanged.
    if (key && key->empty()) key = "ING";
    CMonUIManager::getInstance()->sendEventWith(EventID, go, std::move(key), go->GetName());
}

void CLongPress::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const CLongPress&>(source);
    targetKey = o.targetKey, m_UIManager = o.m_UIManager;
}
