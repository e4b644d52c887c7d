// The map press: its timing, the map ray and "ava_move.ClickMap", the avatar
// pick, a tap on a widget (the UI camera runs first), the re-arm, and the end
// of a press when the component stops while a finger is held.

#include <gtest/gtest.h>

#include "InputFixture.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/LayerNames.h"
#include "engine/Time.h"
#include "support/Installed.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/COnClick.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/UIWidget.h"
#include "toolkit/widgets/WidgetPressServices.h"

using engine::Vector3;

namespace {

// Widget presses reach the map as the start-up connects them.
class PressToMap final : public toolkit::WidgetPressServices {
public:
    void WidgetPressed(toolkit::UIWidget&, bool pressed) override {
        if (COnClick* map = COnClick::getInstance()) map->SetClickUI(pressed);
    }
};

class MapPress : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        engine::LayerNames::SetLayerName(8, "Map");
        click = engine::GameObject::Create("map")->AddComponent<COnClick>();
        click->SetActive(true);
        joyGo = toolkit::UIKit::AddChild(root.get());
        joy = joyGo->AddComponent<CJoySystem>();
        joy->m_gJoy = joyGo;
        // Right of the screen's centre by 100 pixels: an eastward press.
        world.touch = {740, 360, 0};
    }
    void TearDown() override {
        engine::LayerNames::Reset();
        InputFixture::TearDown();
    }
    // One frame in which the single touch begins (then it is held).
    void Begin() {
        world.down = true;
        Frame();
        world.down = false;
    }
    void End() {
        world.up = true;
        Frame();
        world.up = false;
    }
    engine::Ref<COnClick> click;
    engine::Ref<engine::GameObject> joyGo;
    engine::Ref<CJoySystem> joy;
    PressToMap pressToMap;
    support::Installed<toolkit::WidgetPressServices> pressToMapInstalled{&pressToMap};
};

TEST_F(MapPress, AHeldPressStepsOnItsFirstFrameThenEveryThirdFrameAfterAFifthOfASecond) {
    Begin();
    EXPECT_TRUE(click->IsPress());
    EXPECT_FALSE(toolkit::UICamera::mNotifyToggle);
    EXPECT_FALSE(joy->m_isActive);
    EXPECT_EQ(Calls(), "click 11.5,10.5 at 1,2");
    // The map ray: from the holder's camera, 200 long, against "Map" only.
    ASSERT_EQ(world.rays.size(), 1u);
    EXPECT_EQ(world.rayMasks[0], 1 << 8);
    EXPECT_EQ(world.rayLengths[0], 200);
    // The avatar stands still (the scripts did not move it): every eligible
    // frame asks for the same cell again.
    std::vector<int> asked;
    for (int i = 0; i < 20; ++i) {
        const float heldBefore = click->m_pressTime;
        Frame();
        if (!Calls().empty()) {
            asked.push_back(engine::Time::GetFrameCount());
            EXPECT_GT(heldBefore, 0.2f);
        }
    }
    ASSERT_FALSE(asked.empty());
    for (int f : asked) EXPECT_EQ(f % 3, 0) << f;
    // 20 frames at 1/30 s: from 0.2 s on (7 frames), every third frame.
    EXPECT_GE(asked.size(), 4u);
    EXPECT_LE(asked.size(), 5u);
    End();
    EXPECT_FALSE(click->IsPress());
    EXPECT_TRUE(toolkit::UICamera::mNotifyToggle);
    EXPECT_TRUE(joy->m_isActive);
    EXPECT_FALSE(click->HasNextTarget());
}

TEST_F(MapPress, TheReArmWalksOnWithTheLastPointClickAndAMovingAvatarIsNotAskedAgain) {
    Begin();
    Calls();
    world.stopped = false;
    world.rayHits = false;
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(Calls(), "");  // same direction, walking: the re-arm supplies cells
    world.avatar = {11.5f, 0, 10.5f};
    EXPECT_TRUE(click->HasNextTarget());
    EXPECT_EQ(Calls(), "click 12.5,10.5 at 1,2");
    // The finger turns north: picked up at the next eligible frame, and
    // this time the ray misses.
    world.touch = {640, 460, 0};
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Calls(), "click 11.5,11.5 at 0,0");
    // Blocked: no call, no target.
    world.walls.insert({11, 11});
    EXPECT_FALSE(click->HasNextTarget());
    EXPECT_FALSE(click->HasTarget());
    EXPECT_EQ(Calls(), "");
}

TEST_F(MapPress, APickedAvatarIsQueuedOnceAndStartsNoPress) {
    click->SetClickAvatar(77);
    Begin();
    EXPECT_FALSE(click->IsPress());
    EXPECT_EQ(click->m_clickAvatarUid, 0u);
    Frame();
    EXPECT_EQ(Events(), "AVATAR_SELECT=77");
    EXPECT_EQ(Calls(), "");
}

TEST_F(MapPress, ATapOnAWidgetNeverStartsAMapPress) {
    auto panel = toolkit::UIKit::AddChild(root.get());
    panel->AddComponent<toolkit::UIPanel>();
    auto w = toolkit::UIKit::AddWidget<toolkit::UIWidget>(panel.get(), 1);
    w->SetDimensions(400, 400);
    w->GetGameObject()->AddComponent<toolkit::UIHitBox>();
    Frame();
    // Beyond the joystick's press zone, inside the widget.
    world.touch = {820, 360, 0};
    engine::Touch t;
    t.position = {820, 360};
    engine::Input::InjectTouch(t);
    Begin();  // the UI camera's press lands first, in the same frame
    EXPECT_FALSE(click->IsPress());
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(toolkit::UICamera::mNotifyToggle);
}

TEST_F(MapPress, StoppingTheComponentWhileAFingerIsHeldEndsThePress) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        Begin();
        ASSERT_TRUE(click->IsPress());
        ASSERT_FALSE(toolkit::UICamera::mNotifyToggle);
        if (destroy) {
            engine::GameObject::Destroy(click->GetGameObject());
            Frame();
            EXPECT_EQ(COnClick::getInstance(), nullptr);
        } else {
            click->SetEnabled(false);
            EXPECT_FALSE(click->IsPress());
            click->SetEnabled(true);
        }
        EXPECT_TRUE(toolkit::UICamera::mNotifyToggle);
        EXPECT_TRUE(joy->m_isActive);
    }
}

TEST_F(MapPress, InactiveOrWithoutAnAvatarNothingIsAsked) {
    click->SetActive(false);
    click->SetClickAvatar(5);
    Begin();
    EXPECT_FALSE(click->IsPress());
    EXPECT_EQ(click->m_clickAvatarUid, 0u);
    click->SetActive(true);
    world.hasAvatar = false;
    Begin();
    EXPECT_TRUE(click->IsPress());
    EXPECT_EQ(Calls(), "");
    EXPECT_FALSE(click->HasNextTarget());
}

}  // namespace
