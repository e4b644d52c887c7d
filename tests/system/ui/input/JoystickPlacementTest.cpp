// The joystick's floating placement (home, under the finger, back home) and
// its arrow (turned to the input, shown only while a step can be made).

#include <gtest/gtest.h>

#include "InputFixture.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "system/core/scene/CCamera.h"
#include "system/ui/input/CJoyArrow.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/CJoySystemTween.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/tweens/PositionTween.h"
#include "toolkit/widgets/UISprite.h"

using engine::Vector3;

namespace {

class JoystickPlacement : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        area = toolkit::UIKit::AddWidget<toolkit::UIWidget>(root.get());
        base = toolkit::UIKit::AddChild(area->GetGameObject());
        base->GetTransform()->SetLocalPosition({-400, -200, 0});
        knob = toolkit::UIKit::AddChild(base.get());
        arrowGo = toolkit::UIKit::AddChild(knob.get());
        arrow = toolkit::UIKit::AddWidget<toolkit::UISprite>(arrowGo.get());
        joy = base->AddComponent<CJoySystem>();
        joy->m_gJoy = base;
        joy->m_gJoyPoint = knob;
        joy->m_gJoyTween = knob->AddComponent<toolkit::PositionTween>();
        joy->m_gJoyTween->SetEnabled(false);
        arrowGo->AddComponent<CJoyArrow>();
        tween = area->GetGameObject()->AddComponent<CJoySystemTween>();
        Frame();
        Frame();
    }
    Vector3 OnScreen(engine::GameObject* go) {
        return CCamera::getInstance()->uiCamera->WorldToScreenPoint(go->GetTransform()->GetPosition());
    }
    void Touch(Vector3 at, engine::TouchPhase phase) {
        engine::Touch t;
        t.position = {at.x, at.y};
        t.phase = phase;
        engine::Input::InjectTouch(t);
        world.touch = at;
    }
    engine::Ref<toolkit::UIWidget> area;
    engine::Ref<engine::GameObject> base, knob, arrowGo;
    engine::Ref<toolkit::UISprite> arrow;
    engine::Ref<CJoySystem> joy;
    engine::Ref<CJoySystemTween> tween;
};

TEST_F(JoystickPlacement, ThePressMovesTheJoystickUnderTheFingerAndTheReleaseSendsItHome) {
    const Vector3 home = tween->mStartPos;
    EXPECT_TRUE(base->GetActiveSelf());
    EXPECT_NEAR((base->GetTransform()->GetPosition() - home).magnitude(), 0, 1e-4);
    EXPECT_FLOAT_EQ(area->alpha(), 0.5f);
    // A press on the touch area: the joystick jumps under the finger.
    const Vector3 finger{500, 300, 0};
    Touch(finger, engine::TouchPhase::Began);
    tween->ReceiveMessage(toolkit::UIMessage::Press, true);
    EXPECT_TRUE(tween->mIsActive);
    Frame();
    EXPECT_NEAR((OnScreen(base.get()) - finger).magnitude(), 0, 0.5f);
    EXPECT_TRUE(joy->IsPress());
    EXPECT_FLOAT_EQ(area->alpha(), 1);
    // Lifted while standing still: the stop runs, and the joystick goes home.
    Touch(finger, engine::TouchPhase::Ended);
    Frame();  // the ending finger still counts; the next frame it is gone
    Frame();
    EXPECT_FALSE(tween->mIsActive);
    EXPECT_EQ(Calls(), "unpress");
    Frame();
    Frame();
    EXPECT_NEAR((base->GetTransform()->GetPosition() - home).magnitude(), 0, 1e-4);
    EXPECT_FLOAT_EQ(area->alpha(), 0.5f);
    // Lock mode: a press keeps it at home.
    tween->OpenLockMode();
    tween->ReceiveMessage(toolkit::UIMessage::Press, true);
    Frame();
    EXPECT_NEAR((base->GetTransform()->GetPosition() - home).magnitude(), 0, 1e-4);
}

TEST_F(JoystickPlacement, TheArrowPointsAlongTheInputOnlyWhileAStepCanBeMade) {
    const Vector3 centre = OnScreen(base.get());
    // Pressed up-left: the arrow turns positive (counter-clockwise) by 45.
    Touch(centre + Vector3(-50, 50, 0), engine::TouchPhase::Began);
    Frame();
    Frame();
    ASSERT_TRUE(joy->IsCanMove);
    EXPECT_NEAR(arrowGo->GetTransform()->GetLocalEulerAngles().z, 45, 1e-2);
    EXPECT_FLOAT_EQ(arrow->alpha(), 1);
    // Inside the feign zone: hidden and straight.
    Touch(centre + Vector3(10, 0, 0), engine::TouchPhase::Moved);
    Frame();
    Frame();
    EXPECT_FALSE(joy->IsCanMove);
    EXPECT_FLOAT_EQ(arrow->alpha(), 0);
    EXPECT_EQ(arrowGo->GetTransform()->GetLocalRotation(), engine::Quaternion::identity());
    // Pressed right: turned clockwise by 90.
    Touch(centre + Vector3(60, 0, 0), engine::TouchPhase::Moved);
    Frame();
    Frame();
    EXPECT_NEAR(arrowGo->GetTransform()->GetLocalEulerAngles().z, 270, 1e-2);
}

}  // namespace
