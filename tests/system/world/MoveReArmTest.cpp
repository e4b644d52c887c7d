// The world's side of walking by touch: the end of a step asks the map press
// first and the joystick only when the map press has no next step; the
// single-touch input; the walls of the move-path checker; the map ray; the
// touch pick of an avatar.

#include <gtest/gtest.h>

#include "engine/BoxCollider.h"

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/LayerNames.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/COnClick.h"
#include "system/ui/input/InputFixture.h"
#include "system/world/CAPathGrid.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CMovePath.h"
#include "system/world/CRayCastManager.h"
#include "system/world/InputMotion.h"
#include "toolkit/widgets/UIWidget.h"

using engine::Vector3;

namespace {

// Drives avatar movement and touch picking through scripted input, with a fixture that adds
// nothing to its base and serves to group the tests. The first test sets the pointer state in
// world, advances a frame, then calls CheckComplete by hand and reads the recorded calls to see
// which input supplied the next step. The other two inject raw touches or call the grid, ray and
// avatar code directly. State is shared through singletons and engine statics, so the tests put
// back the multi-touch switch and layer names they change.
class MoveReArm : public inputtest::InputFixture {
protected:
};

TEST_F(MoveReArm, TheMapPressIsAskedFirstThenTheJoystickThenTheMoveCompletes) {
    auto avatarGo = engine::GameObject::Create("me");
    auto avatar = avatarGo->AddComponent<CAvatar>();
    CMoveMotion* motion = avatar->moveMotion.get();
    ASSERT_TRUE(motion);
    // Only the avatar registered here has its motion consult the map press and the joystick; the
    // second avatar at the end of the test is left unregistered for contrast.
    CAvatarManager::getInstance()->m_myselfAvatar = avatar;
    std::vector<std::string> done;
    motion->m_callBack = [&](const script::Value& v) { done.push_back(v.AsString()); };
    motion->callBackParam = script::Value("p");
    auto click = engine::GameObject::Create("map")->AddComponent<COnClick>();
    click->SetActive(true);
    auto joyGo = engine::GameObject::Create("joy");
    auto joy = joyGo->AddComponent<CJoySystem>();
    world.touch = {740, 360, 0};
    world.down = true;
    Frame();
    world.down = false;
    // Reading the log also empties it, so the next check sees only what CheckComplete causes and
    // not the calls made by the press itself.
    Calls();
    // The joystick holds a press too, eastward.
    joy->m_isPress = true;
    // The drag is 60 units along screen y and 0 along x, and it yields the move to 10.5,11.5 once
    // the map press is gone.
    joy->m_sourcePos = {100, 100, 0};
    joy->m_touchPos = {100, 160, 0};
    motion->StartMove();
    motion->CheckComplete();
    EXPECT_FALSE(motion->IsMoveStop());
    EXPECT_EQ(Calls(), "click 11.5,10.5 at 1,2");  // the last pointClick
    // A frame has to run with the release set before the map press lets go; the joystick is then
    // the only press left.
    world.up = true;
    Frame();
    world.up = false;
    motion->CheckComplete();
    EXPECT_FALSE(motion->IsMoveStop());
    EXPECT_EQ(Calls(), "move 10.5,11.5");
    joy->m_isPress = false;
    // With both presses gone the motion stops, hands its parameter to the callback and clears the
    // parameter.
    motion->CheckComplete();
    EXPECT_TRUE(motion->IsMoveStop());
    EXPECT_EQ(done, (std::vector<std::string>{"p"}));
    EXPECT_TRUE(motion->callBackParam.IsNone());
    motion->CheckComplete();  // already stopped: nothing fires again
    EXPECT_EQ(done.size(), 1u);
    // Another avatar completes without asking anyone.
    auto other = engine::GameObject::Create("other")->AddComponent<CAvatar>();
    // The joystick is pressed again so that a wrongly consulted input would show up in the log,
    // which must stay empty.
    joy->m_isPress = true;
    other->moveMotion->StartMove();
    other->moveMotion->CheckComplete();
    EXPECT_TRUE(other->moveMotion->IsMoveStop());
    EXPECT_EQ(Calls(), "");
}

TEST_F(MoveReArm, OnlyASingleTouchBeginsOrEndsAndAMouseNever) {
    using engine::Input;
    using engine::TouchPhase;
    // Queues one touch at a fixed y of 50; it takes effect at the next Step.
    auto touch = [](int id, TouchPhase phase, float x) {
        engine::Touch t;
        t.fingerId = id, t.phase = phase, t.position = {x, 50};
        Input::InjectTouch(t);
    };
    Input::InjectMouseButton(0, true);
    Step();
    EXPECT_FALSE(InputMotion::DeviceInputDown(0));
    EXPECT_EQ(InputMotion::DeviceInputPosition(), Vector3::zero());
    Input::InjectMouseButton(0, false);
    touch(1, TouchPhase::Began, 30);
    Step();
    EXPECT_TRUE(InputMotion::DeviceInputDown(0));
    EXPECT_EQ(InputMotion::DeviceInputPosition(), Vector3(30, 50, 0));
    Step();
    EXPECT_FALSE(InputMotion::DeviceInputDown(0));  // held, not beginning
    // Both fingers must be tracked at once here: one begins and the other ends in the same frame,
    // yet with two touches present neither Down nor Up is reported.
    Input::SetMultiTouchEnabled(true);
    touch(2, TouchPhase::Began, 90);
    touch(1, TouchPhase::Ended, 30);
    Step();
    EXPECT_FALSE(InputMotion::DeviceInputDown(0));
    EXPECT_FALSE(InputMotion::DeviceInputUp(0));
    // This extra step lets the ended finger 1 drop out, so that finger 2 is the single touch when
    // it ends.
    Step();
    touch(2, TouchPhase::Ended, 90);
    Step();
    EXPECT_TRUE(InputMotion::DeviceInputUp(0));
    Input::SetMultiTouchEnabled(false);
}

TEST_F(MoveReArm, WallsMapRayAndAvatarPick) {
    CAPathGrid* grid = CAPathGrid::getInstance();
    ASSERT_TRUE(grid);
    // Five rows along X with six cells each along Z, where 1 is open, so the point (3.5, 4.5) lies
    // in row 3, column 4.
    ASSERT_TRUE(grid->LoadGridText(
        "{\n{1,1,1,1,1,1},\n{1,1,1,1,1,1},\n{1,1,1,1,1,1},\n{1,1,1,1,1,1},\n{1,1,1,1,1,1},\n}\n", "t"));
    CMovePath path;
    EXPECT_TRUE(path.isCanMovePoint({0, 0, 0}, {3.5f, 0, 4.5f}));
    // The same path object is asked before, during and after the wall, so the checker has to read
    // the grid's current state on each call.
    grid->changeItemWall(grid->getItem({3.5f, 0, 4.5f}), true);
    EXPECT_FALSE(path.isCanMovePoint({0, 0, 0}, {3.5f, 0, 4.5f}));
    grid->changeItemWall(grid->getItem({3.5f, 0, 4.5f}), false);
    EXPECT_TRUE(path.isCanMovePoint({0, 0, 0}, {3.5f, 0, 4.5f}));

    engine::LayerNames::SetLayerName(8, "Map");
    // The map's floor: the top of a slab at y 0.
    auto ground = engine::GameObject::Create("ground");
    ground->SetLayer(8);
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
    engine::RaycastHit hit;
    // Starting at y 10 above a floor at y 0, the ray needs a length of at least 10: 200 reaches
    // it, while 5 ends at y 5.
    const engine::Ray down({2, 10, 3}, {0, -1, 0});
    EXPECT_TRUE(CRayCastManager::Raycast(down, 200, 1 << 8, &hit));
    EXPECT_EQ(hit.point, Vector3(2, 0, 3));
    EXPECT_FLOAT_EQ(hit.distance, 10);
    EXPECT_FALSE(CRayCastManager::Raycast(down, 5, 1 << 8, &hit));    // too short
    EXPECT_FALSE(CRayCastManager::Raycast(down, 200, 1 << 9, &hit));  // not the map
    EXPECT_FALSE(CRayCastManager::Raycast({{2, 10, 3}, {0, 1, 0}}, 200, 1 << 8, &hit));
    engine::LayerNames::Reset();

    auto click = engine::GameObject::Create("map")->AddComponent<COnClick>();
    auto avatar = engine::GameObject::Create("a")->AddComponent<CAvatar>();
    engine::RaycastHit on;
    // The hit names the avatar's own object; a pick counts only when the object hit is the
    // avatar's and its uid is not 0.
    on.gameObject = engine::Ref<engine::GameObject>(avatar->GetGameObject());
    avatar->OnMouseDownHit(0, on);
    EXPECT_EQ(click->m_clickAvatarUid, 0u);  // id 0: nobody
    avatar->uid = 42;
    engine::RaycastHit elsewhere;
    elsewhere.gameObject = engine::GameObject::Create("b");
    avatar->OnMouseDownHit(0, elsewhere);
    EXPECT_EQ(click->m_clickAvatarUid, 0u);
    avatar->OnMouseDownHit(0, on);
    EXPECT_EQ(click->m_clickAvatarUid, 42u);
}

}  // namespace
