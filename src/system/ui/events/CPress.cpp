/*
 * Tells a short click from a long press by a countdown in frame time. ReceiveMessage flips
 * m_bPress and starts the countdown; Update raises "START" once it runs out, with isSend
 * preventing a repeat.
 */
#include "system/ui/events/CPress.h"

#include "engine/ComponentFields.h"
#include "engine/Time.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

void CPress::DeclareFields(engine::Fields<CPress>& f) {
    f.Field("pressEventID", &CPress::pressEventID)
        .Field("clickEventID", &CPress::clickEventID)
        .Field("pressTime", &CPress::pressTime);
}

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
