#pragma once
// Floating placement of the joystick: on a press of its touch area the
// joystick moves under the finger (tween mode) or to its home (lock mode),
// and returns home after the release has been handled.

#include "engine/Behaviour.h"
#include "engine/Task.h"
#include "toolkit/widgets/UIWidget.h"

class CJoySystemTween : public engine::Behaviour {
public:
    static engine::Ref<CJoySystemTween> mInstance;
    static CJoySystemTween* getInstance() { return mInstance.get(); }

    bool mIsActive = false;
    engine::Vector3 mStartPos;
    engine::Ref<toolkit::UIWidget> mMyWidget;
    bool mIsTweenMode = true;
    int mLastHandleFrame = 0;

    void OpenTweenMode() { mIsTweenMode = true; }
    void OpenLockMode() { mIsTweenMode = false; }
    void OnJoyComplete();
    // Places the joystick at a screen point.
    void HandlePress(engine::Vector3 screen);
    // Hides the joystick, and a frame later puts it back home.
    void ResetPress();

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Task ResetPressTask();
    engine::Vector3 HomeOnScreen() const;
};
