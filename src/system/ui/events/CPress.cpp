#include "system/ui/events/CPress.h"

#include "engine/Time.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

void CPress::Start() { m_transform = engine::Ref<engine::Transform>(GetTransform()); }

bool CPress::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Press) return false;
    m_bPress = !m_bPress;
    if (m_bPress) {
        isSend = false;
        currentTime = pressTime;
    } else if (currentTime <= 0) {
        uievents::Raise(pressEventID, GetGameObject(), "END");
    } else {
        uievents::Raise(clickEventID, GetGameObject(), "CLICK");
    }
    return true;
}

void CPress::Update() {
    if (!m_bPress || isSend) return;
    currentTime -= engine::Time::GetDeltaTime();
    if (currentTime <= 0 && !pressEventID.empty()) {
        uievents::Raise(pressEventID, GetGameObject(), "START");
        isSend = true;
    }
}

void CPress::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const CPress&>(source);
    pressEventID = o.pressEventID, clickEventID = o.clickEventID, pressTime = o.pressTime;
}
