#pragma once
// The press-to-talk button: a press held for pressTime starts a recording
// ("START"), its release ends it ("END"), a shorter tap is a "CLICK", a
// recording that reaches maxTime is sent ("SEND"), and while recording an
// upward slide of more than 80 pixels and its return raise "1" and "0".
// Voice chat itself is switched off; these are UI events for the scripts.

#include <cstdint>
#include <string>

#include "engine/ComponentFields.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector2.h"

class CPressRecVoice : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<CPressRecVoice>& f);

    static constexpr float kSlidePixels = 80;

    std::string pressEventID;
    std::string clickEventID;
    std::string gestureEventID;
    float pressTime = 0.1f;
    float maxTime = 15;

    bool m_bPress = false;
    float currentTime = 0;
    bool isSend = false;
    int32_t curGestureType = 0;
    float curLimitTime = 0;
    engine::Vector2 firstTouchPos;
    engine::Vector2 curTouchPos;

    // The toolkit's press notification for the object.
    void OnPress(bool pressed);
    void Reset();

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
    void Update() override;

private:
    void Raise(const std::string& eventID, const std::string& key);
    void TrackGesture();
};
