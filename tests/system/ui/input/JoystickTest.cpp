// The joystick: zones scaled by the screen width, press and knob clamp,
// steps, feign zone, release with the stop at the end of the step (once,
// never acting on a later press), the re-arm, and the keyboard.

#include <gtest/gtest.h>

#include "InputFixture.h"
#include "engine/Input.h"
#include "system/ui/input/CJoySystem.h"
#include "toolkit/UIKit.h"
#include "toolkit/tweens/PositionTween.h"

using engine::Input;
using engine::Vector3;

namespace {

class Joystick : public inputtest::InputFixture {
protected:
    // A joystick whose base sits at the screen's centre.
    void Make(int width = 1280, int height = 720) {
        engine::Screen::SetResolution(width, height, false);
        base = toolkit::UIKit::AddChild(root.get());
        knob = toolkit::UIKit::AddChild(base.get());
        joy = base->AddComponent<CJoySystem>();
        joy->m_gJoy = base;
        joy->m_gJoyPoint = knob;
        joy->m_gJoyTween = knob->AddComponent<toolkit::PositionTween>();
        joy->m_gJoyTween->SetEnabled(false);
        Frame();
        centre = {width * 0.5f, height * 0.5f};
    }
    void TouchAt(float dx, float dy, engine::TouchPhase phase = engine::TouchPhase::Moved) {
        engine::Touch t;
        t.position = {centre.x + dx, centre.y + dy};
        t.phase = phase;
        Input::InjectTouch(t);
    }
    void Lift() {
        engine::Touch t;
        t.position = centre;
        t.phase = engine::TouchPhase::Ended;
        Input::InjectTouch(t);
        Frame();  // the finger is seen ending, then it is gone
        Frame();
    }
    engine::Ref<engine::GameObject> base, knob;
    engine::Ref<CJoySystem> joy;
    engine::Vector2 centre;
};

TEST_F(Joystick, ZonesScaleWithTheScreenWidth) {
    struct Case {
        int width;
        float dead, feign, max;
    } cases[] = {{1280, 106.666664f, 25.6f, 512}, {1920, 160, 38.4f, 768}, {640, 53.333332f, 12.8f, 256}};
    for (const Case& c : cases) {
        Make(c.width);
        EXPECT_FLOAT_EQ(joy->deadZoom, c.dead) << c.width;
        EXPECT_FLOAT_EQ(joy->feignZoom, c.feign) << c.width;
        EXPECT_FLOAT_EQ(joy->maxZoom, c.max) << c.width;
        EXPECT_FLOAT_EQ(joy->liveZoom, 0.005f);
        engine::GameObject::DestroyImmediate(base.get());
    }
}

TEST_F(Joystick, APressBeginsOnlyInsideTheDeadZoneAndTheKnobStaysClamped) {
    Make();
    TouchAt(200, 0, engine::TouchPhase::Began);  // outside 106.67, inside 512
    Frame();
    EXPECT_FALSE(joy->IsPress());
    EXPECT_EQ(Calls(), "");
    TouchAt(50, 0);
    Frame();
    EXPECT_TRUE(joy->IsPress());
    EXPECT_EQ(knob->GetTransform()->GetLocalPosition(), Vector3(50, 0, 0));
    EXPECT_EQ(Calls(), "move 11.5,10.5");
    EXPECT_TRUE(joy->IsCanMove);
    // The avatar walks. Wandering up to maxZoom keeps the press; the knob
    // stops at deadZoom; the same sector requests nothing new.
    world.stopped = false;
    TouchAt(400, 0);
    Frame();
    EXPECT_TRUE(joy->IsPress());
    EXPECT_NEAR(knob->GetTransform()->GetLocalPosition().x, 106.666664f, 1e-3);
    EXPECT_EQ(Calls(), "");
    TouchAt(300, 20);
    Frame();
    EXPECT_EQ(Calls(), "");
    // A diagonal sector is a new step.
    TouchAt(60, 60);
    Frame();
    EXPECT_EQ(Calls(), "move 11.5,11.5");
}

TEST_F(Joystick, FeignZonePressesWithoutAStepAndWallsStopIt) {
    Make();
    TouchAt(20, 0, engine::TouchPhase::Began);
    Frame();
    EXPECT_TRUE(joy->IsPress());
    EXPECT_FALSE(joy->IsCanMove);
    EXPECT_FALSE(joy->HasTarget());
    EXPECT_EQ(Calls(), "");
    // A wall east: no call, no target.
    world.walls.insert({11, 10});
    TouchAt(60, 0);
    Frame();
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(joy->HasTarget());
    EXPECT_FALSE(joy->HasNextTarget());
}

TEST_F(Joystick, ReleaseStopsAtTheEndOfTheStepOnceAndNeverOnALaterPress) {
    Make();
    int completes = 0;
    joy->onInputComplete = [&] { ++completes; };
    TouchAt(60, 0, engine::TouchPhase::Began);
    Frame();
    EXPECT_EQ(Calls(), "move 11.5,10.5");
    // The re-arm walks on while the press is held.
    world.avatar = {11.5f, 0, 10.5f};
    EXPECT_TRUE(joy->HasNextTarget());
    EXPECT_EQ(Calls(), "move 12.5,10.5");
    // Released while walking: the stop waits for the step's end.
    world.stopped = false;
    Lift();
    EXPECT_FALSE(joy->IsPress());
    EXPECT_TRUE(joy->HasTarget());
    EXPECT_EQ(world.chained.size(), 1u);
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(joy->HasNextTarget());
    world.CompleteMove();
    EXPECT_EQ(Calls(), "unpress");
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(joy->onInputComplete);
    EXPECT_FALSE(joy->HasTarget());
    // A release whose stop is still pending when a new press begins: the
    // stop is cancelled and never ends the new press.
    TouchAt(60, 0, engine::TouchPhase::Began);
    Frame();
    Lift();
    EXPECT_EQ(world.chained.size(), 1u);
    TouchAt(0, 60, engine::TouchPhase::Began);
    Frame();
    EXPECT_TRUE(world.chained.empty());
    world.CompleteMove();
    EXPECT_TRUE(joy->IsPress());
    // The avatar now stands on 11.5, 10.5.
    EXPECT_EQ(Calls(), "move 12.5,10.5; move 11.5,11.5");
    // Released standing still: the stop runs at once.
    world.stopped = true;
    Lift();
    EXPECT_EQ(Calls(), "unpress");
    // The knob glides home.
    EXPECT_TRUE(joy->m_gJoyTween->GetEnabled());
    EXPECT_EQ(joy->m_gJoyTween->to, Vector3::zero());
}

TEST_F(Joystick, KeysWalkOnEveryScreenWidth) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    for (int width : {1280, 1920}) {
        SCOPED_TRACE(width);
        Make(width, width * 9 / 16);
        Input::InjectKeyDown(engine::Key::W);
        Frame();
        EXPECT_TRUE(joy->IsPress());
        EXPECT_EQ(Calls(), "move 10.5,11.5");
        Input::InjectKeyDown(engine::Key::D);
        Frame();
        EXPECT_EQ(Calls(), "move 11.5,11.5");
        Input::InjectKeyUp(engine::Key::W);
        Input::InjectKeyUp(engine::Key::D);
        Frame();
        EXPECT_FALSE(joy->IsPress());
        EXPECT_EQ(Calls(), "unpress");
        // Q alone presses by one pixel each way: inside the feign zone.
        Input::InjectKeyDown(engine::Key::Q);
        Frame();
        EXPECT_TRUE(joy->IsPress());
        EXPECT_EQ(Calls(), "");
        Input::InjectKeyUp(engine::Key::Q);
        Frame();
        Calls();
        engine::GameObject::DestroyImmediate(base.get());
    }
}

TEST_F(Joystick, NothingRunsWhileInactiveOrWithoutAnAvatar) {
    Make();
    joy->SetIsActive(false);
    TouchAt(60, 0, engine::TouchPhase::Began);
    Frame();
    EXPECT_FALSE(joy->IsPress());
    joy->SetIsActive(true);
    world.hasAvatar = false;
    Frame();
    EXPECT_FALSE(joy->IsPress());
    EXPECT_EQ(Calls(), "");
}

}  // namespace
