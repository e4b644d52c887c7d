/*
 * Turns press messages and per-frame time into the button's script events. OnPress arms a
 * countdown in currentTime, and Update runs it down and raises START, which sets isSend. From then
 * on Update follows the finger through TrackGesture and runs down curLimitTime until the touch
 * ends or the limit is reached.
 */
#include "system/platform/CPressRecVoice.h"

#include "engine/Input.h"
#include "engine/Time.h"
#include "system/ui/events/EventRaise.h"
#include "system/world/InputMotion.h"
#include "toolkit/input/UIMessage.h"

void CPressRecVoice::DeclareFields(engine::Fields<CPressRecVoice>& f) {
    f.Field("pressEventID", &CPressRecVoice::pressEventID)
        .Field("clickEventID", &CPressRecVoice::clickEventID)
        .Field("gestureEventID", &CPressRecVoice::gestureEventID)
        .Field("pressTime", &CPressRecVoice::pressTime)
        .Field("maxTime", &CPressRecVoice::maxTime);
}

void CPressRecVoice::Raise(const std::string& eventID, const std::string& key) {
    // The gateway raises nothing for an empty id.
    uievents::Raise(eventID, GetGameObject(), key);
}

// Leaves currentTime alone: when TrackGesture resets at the end of a touch, the release that
// follows still finds it at or below 0 and raises END.
void CPressRecVoice::Reset() {
    firstTouchPos = curTouchPos = engine::Vector2(0, 0);
    m_bPress = false;
    isSend = false;
    curGestureType = 0;
    curLimitTime = maxTime;
}

// Fills curLimitTime from maxTime; left at its initial 0, the first recording would be sent in the
// frame it starts.
void CPressRecVoice::Start() { Reset(); }

bool CPressRecVoice::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name != toolkit::UIMessage::Press) return false;
    const bool* pressed = std::get_if<bool>(&arg);
    // An argument that is not a bool counts as a release.
    OnPress(pressed && *pressed);
    return true;
}

void CPressRecVoice::OnPress(bool pressed) {
    m_bPress = pressed;
    if (pressed) {
        isSend = false;
        currentTime = pressTime;
        const engine::Vector3 at = InputMotion::DeviceInputPosition();
        firstTouchPos = engine::Vector2(at.x, at.y);
        return;
    }
    if (currentTime <= 0) {
        Raise(pressEventID, "END");
        Reset();
        return;
    }
    Raise(clickEventID, "CLICK");
}

void CPressRecVoice::TrackGesture() {
    if (engine::Input::GetTouchCount() > 0) {
        const engine::Touch t = engine::Input::GetTouch(0);
        switch (t.phase) {
            case engine::TouchPhase::Began:
                firstTouchPos = curTouchPos = t.position;
                break;
            case engine::TouchPhase::Moved:
                curTouchPos = t.position;
                break;
            case engine::TouchPhase::Stationary:
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled:
                Reset();
                return;
        }
    }
    // Screen y grows upward: the finger is above where it started.
    const int32_t g = firstTouchPos.y - curTouchPos.y < -kSlidePixels ? 1 : 0;
    if (g == curGestureType) return;
    Raise(gestureEventID, g == 1 ? "1" : "0");
    curGestureType = g;
}

void CPressRecVoice::Update() {
    const float dt = engine::Time::GetDeltaTime();
    if (m_bPress && !isSend) {
        currentTime -= dt;
        if (currentTime <= 0 && !pressEventID.empty()) {
            Raise(pressEventID, "START");
            isSend = true;
        }
    }
    if (!isSend) return;
    TrackGesture();
    if (!isSend) return;  // the touch ended: reset
    curLimitTime -= dt;
    if (curLimitTime <= 0) {
        Raise(pressEventID, "SEND");
        // Clears m_bPress too, so a button still held does not start another recording.
        Reset();
    }
}
