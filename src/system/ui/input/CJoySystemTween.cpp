/*
 * Moves the joystick to a press and sends it home afterwards. A Press message sets mIsActive and
 * places the joystick through HandlePress, which also hooks onInputComplete; when the joystick has
 * stopped, OnJoyComplete clears the flag and ResetPress takes it home. While mIsActive is set
 * further presses are ignored. Update dims the widget at rest and catches touches the joystick
 * never took up.
 */
#include "system/ui/input/CJoySystemTween.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "system/core/scene/CCamera.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/WorldInputServices.h"
#include "toolkit/input/UIMessage.h"

using engine::Vector3;

engine::Ref<CJoySystemTween> CJoySystemTween::mInstance;

void CJoySystemTween::Awake() {
    // The first instance stays; a later one does not replace it.
    if (!mInstance) mInstance = engine::Ref<CJoySystemTween>(this);
}

void CJoySystemTween::OnDestroy() {
    if (mInstance.get() == this) mInstance = nullptr;
}

void CJoySystemTween::Start() {
    CJoySystem* joy = CJoySystem::getInstance();
    if (!joy) return;
    mIsActive = false;
    // Home is where the joystick stands now, so this must be read before ResetPress or a press
    // moves it.
    mStartPos = joy->GetTransform()->GetPosition();
    mMyWidget = GetComponent<toolkit::UIWidget>();
    ResetPress();
}

Vector3 CJoySystemTween::HomeOnScreen() const {
    CCamera* holder = CCamera::getInstance();
    if (!holder || !holder->uiCamera) return Vector3::zero();
    return holder->uiCamera->WorldToScreenPoint(mStartPos);
}

void CJoySystemTween::ResetPress() { StartTask(ResetPressTask()); }

engine::Task CJoySystemTween::ResetPressTask() {
    if (CJoySystem* joy = CJoySystem::getInstance()) joy->GetGameObject()->SetActive(false);
    co_await engine::NextFrame{};
    // HandlePress also switches the joystick back on, ending the hidden frame.
    HandlePress(HomeOnScreen());
}

void CJoySystemTween::HandlePress(Vector3 screen) {
    CJoySystem* joy = CJoySystem::getInstance();
    CCamera* holder = CCamera::getInstance();
    if (!joy || !holder || !holder->uiCamera) return;
    joy->GetTransform()->SetPosition(holder->uiCamera->ScreenToWorldPoint(screen));
    engine::Ref<CJoySystemTween> self(this);
    // The joystick drops this callback when it runs it, so each placement has to install it again.
    joy->onInputComplete = [self] {
        if (self) self->OnJoyComplete();
    };
    joy->GetGameObject()->SetActive(true);
    joy->ResetKnob();
    joy->Clear();
    mLastHandleFrame = engine::Time::GetFrameCount();
}

bool CJoySystemTween::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name != toolkit::UIMessage::Press) return false;
    const bool* pressed = std::get_if<bool>(&arg);
    // Releases are swallowed here, as the end of a press is reported by the joystick itself
    // through onInputComplete.
    if (!pressed || !*pressed || mIsActive) return true;
    mIsActive = true;
    if (mIsTweenMode && WorldInputServices::IsInstalled())
        HandlePress(WorldInputServices::Get().DeviceInputPosition());
    else
        HandlePress(HomeOnScreen());
    return true;
}

void CJoySystemTween::OnJoyComplete() {
    if (!mIsActive) return;
    mIsActive = false;
    if (GetGameObject()->IsActiveInHierarchy()) ResetPress();
}

void CJoySystemTween::Update() {
    CJoySystem* joy = CJoySystem::getInstance();
    const bool pressed = joy && joy->IsPress();
    if (mMyWidget) {
        const float alpha = pressed ? 1.0f : 0.5f;
        if (mMyWidget->alpha() != alpha) mMyWidget->SetAlpha(alpha);
    }
    // The wait is more than 10 frames and the check falls on multiples of 5: placed at frame 100,
    // the joystick can go home at 115 at the earliest.
    const int frame = engine::Time::GetFrameCount();
    // A touch that never became a press: go home anyway.
    if (joy && frame - mLastHandleFrame > 10 && frame % 5 == 0 && mIsActive && !pressed &&
        joy->GetTransform()->GetPosition() != mStartPos)
        OnJoyComplete();
}
