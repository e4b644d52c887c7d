// Walking the local player by touch through the whole system: a held press
// on the map asks the scripts for each next cell, the scripts hand the path
// to the follower, the follower walks the player and reports to the server
// side; the joystick takes over at the end of a step once the press is lifted.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/CharacterController.h"
#include "engine/Input.h"
#include "engine/LayerNames.h"
#include "engine/Screen.h"
#include "system/core/scene/CCamera.h"
#include "system/lua/LuaManagerFixture.h"
#include "system/startup/SystemServices.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/COnClick.h"
#include "system/world/CAPathGrid.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CPlayerStep.h"
#include "system/world/CSceneManager.h"

using engine::Vector3;

namespace {

constexpr float kDt = 1.0f / 32.0f;

const char* kMain = R"(
function main() end
function HandleEvent() end
clicks, joys, sends = 0, 0, 0
local function walkTo(p)
  local step = CPlayerStep.getInstance()
  local from = step:GetAvatar().m_transform.position
  local path = CAPathFindPath.getInstance():FindingPath(from, p)
  if path then step:APathMove(path, 0.1, from) end
end
ava_move = {ClickMap = function(d) clicks = clicks + 1 walkTo(d.point) end,
            send = function(d) sends = sends + 1 end,
            UpdateMove = function() end}
lgc_joy_input = {UpdateJoyMove = function(v) joys = joys + 1 walkTo(v) end, UnPress = function() end}
)";

class WalkByTouchTest : public LuaManagerFixture {
protected:
    void SetUp() override {
        LuaManagerFixture::SetUp();
        InstallSystemServices();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::Screen::SetResolution(1280, 720, false);
        engine::LayerNames::SetLayerName(8, "Map");
        auto ground = engine::GameObject::Create("ground");
        ground->SetLayer(8);
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
        camera = engine::GameObject::Create("Main Camera");
        camera->AddComponent<engine::Camera>();
        camera->AddComponent<CCamera>();
        CSceneManager::getInstance()->Init();
        std::string text = "{\n";
        for (int r = 0; r < 20; ++r) text += "{1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1},\n";
        ASSERT_TRUE(CAPathGrid::getInstance()->LoadGridText(text + "}\n", "t"));
        WriteScript("main", kMain);
        ASSERT_TRUE(Build());
        auto go = engine::GameObject::Create("me");
        me = go->AddComponent<CAvatar>();
        me->setAvatarUid(1);
        me->moveMotion->m_characterController = go->AddComponent<engine::CharacterController>();
        go->GetTransform()->SetPosition({5.5f, 0, 5.5f});
        CAvatarManager::getInstance()->m_myselfAvatar = me;
        CPlayerStep::getInstance()->SetAvatar(me.get());
        click = engine::GameObject::Create("map")->AddComponent<COnClick>();
        click->SetActive(true);
    }
    void TearDown() override {
        engine::LayerNames::Reset();
        CSceneManager::getInstance()->Init();
        UninstallSystemServices();
        LuaManagerFixture::TearDown();
    }
    void Touch(engine::TouchPhase phase, float x, float y) {
        engine::Touch t;
        t.phase = phase;
        t.position = {x, y};
        engine::Input::InjectTouch(t);
    }
    // A frame with the late calls the per-frame driver makes.
    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            Step(1, kDt);
            mgr->onUpdate();
            CPlayerStep::getInstance()->onUpdate();
        }
    }
    Vector3 Pos() const { return me->m_transform->GetPosition(); }
    void Run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(mgr->m_LuaState, code.c_str()), 0) << lua_tostring(mgr->m_LuaState, -1);
    }

    engine::Ref<engine::GameObject> camera;
    engine::Ref<CAvatar> me;
    engine::Ref<COnClick> click;
};

TEST_F(WalkByTouchTest, AHeldPressWalksCellAfterCellAndTheJoystickTakesOver) {
    // Right of the screen's centre: east, along world X.
    Touch(engine::TouchPhase::Began, 1040, 360);
    Tick(1);
    EXPECT_EQ(Global("clicks"), 1);
    Tick(31);  // a second held
    const float heldFor = Pos().x;
    EXPECT_GE(heldFor, 7.5f);  // several cells, each asked for at the end of the one before
    EXPECT_GE(Global("clicks"), 3);
    EXPECT_GE(Global("sends"), 3);
    EXPECT_FLOAT_EQ(Pos().z, 5.5f);
    Touch(engine::TouchPhase::Ended, 1040, 360);
    Tick(1);
    // Lifted: the current step ends and nothing asks for another.
    Tick(40);
    const Vector3 stopped = Pos();
    EXPECT_TRUE(me->moveMotion->IsMoveStop());
    EXPECT_NEAR(stopped.x - std::floor(stopped.x), 0.5f, 0.1f);
    Tick(10);
    EXPECT_EQ(Pos(), stopped);
    EXPECT_EQ(Global("joys"), 0);

    // The joystick held north (up on the screen: world Z): its first step is
    // the scripts' to start; each later one is asked for as a step ends.
    auto joy = engine::GameObject::Create("joy")->AddComponent<CJoySystem>();
    joy->m_isPress = true;
    joy->m_sourcePos = {100, 100, 0};
    joy->m_touchPos = {100, 160, 0};
    Run("lgc_joy_input.UpdateJoyMove(Vector3(" + std::to_string(stopped.x) + ", 0, " + std::to_string(stopped.z + 1) +
        "))");
    Tick(32);
    EXPECT_GE(Global("joys"), 3);
    EXPECT_GE(Pos().z, 7.5f);
    EXPECT_NEAR(Pos().x, stopped.x, 1e-4f);
}

}  // namespace
