/*
 * Turns a held press into a stream of "START" events closed by one "END". ReceiveMessage flips
 * m_bPress and sets up two countdowns, which Update runs in frame time: currentTime to the next
 * event, currentOver to the switch of interval.
 */
#include "system/ui/events/CContinuePress.h"

#include "engine/ComponentFields.h"
#include "engine/Time.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

void CContinuePress::DeclareFields(engine::Fields<CContinuePress>& f) {
    f.Field("pressEventID", &CContinuePress::pressEventID)
        .Field("firstTime", &CContinuePress::firstTime)
        .Field("secondntTime", &CContinuePress::secondntTime)
        .Field("overTime", &CContinuePress::overTime);
}

void CContinuePress::Start() { m_transform = engine::Ref<engine::Transform>(GetTransform()); }

bool CContinuePress::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Press) return false;
    // The message's argument is not read, so the state relies on press and release messages
    // alternating; OnEnable resets it to released.
    m_bPress = !m_bPress;
    if (pressEventID.empty()) return true;
    if (m_bPress) {
        isOver = false;
        isUse = true;
        currentTime = firstTime;
        currentOver = overTime;
        uievents::Raise(pressEventID, GetGameObject(), "START");
    } else {
        currentOver = overTime;
        isUse = false;
        uievents::Raise(pressEventID, GetGameObject(), "END");
    }
    return true;
}

void CContinuePress::Update() {
    if (!isUse || !m_bPress) return;
    const float dt = engine::Time::GetDeltaTime();
    currentTime -= dt;
    if (currentOver > 0)
        currentOver -= dt;
    else
        isOver = true;
    if (currentTime <= 0) {
        uievents::Raise(pressEventID, GetGameObject(), "START");
        // With firstTime 0.5, secondntTime 0.1 and overTime 1.2, events come at about 0, 0.5, 1.0
        // and 1.5 seconds, then every 0.1.
        currentTime = isOver ? secondntTime : firstTime;
    }
}
