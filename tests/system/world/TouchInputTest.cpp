// The touch and key queries from injected input on a phone and on PC (where
// the mouse counts as a touch), double taps, the two-finger measure, and the
// pick that turns a press into a ray and reaches the listeners of the layer
// hit: an avatar picked by a screen point, a press over the UI picking
// nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Key.h"
#include "engine/LayerNames.h"
#include "system/ui/input/COnClick.h"
#include "system/ui/input/InputFixture.h"
#include "system/world/CAvatar.h"
#include "system/world/CRayCastManager.h"
#include "system/world/InputMotion.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/UIWidget.h"

using engine::Input;
using engine::RuntimePlatform;
using engine::TouchPhase;
using engine::Vector3;

namespace {

// 1/32 is exact in binary, so frame times add up without rounding: 6 frames are exactly 0.1875 s.
constexpr float kDt = 1.0f / 32.0f;

// Tests queue input through Finger or a Pointer, run Step to make a frame of it, and only then ask
// InputMotion. What is injected before a Step is what the queries after that Step are checked
// against.
class TouchInputTest : public inputtest::InputFixture {
protected:
    // The delta is passed in by the caller and is not worked out from the finger's last position,
    // so a Moved touch given without one reports no movement.
    void Finger(int id, TouchPhase phase, float x, float y, float dx = 0, float dy = 0) {
        engine::Touch t;
        t.fingerId = id, t.phase = phase, t.position = {x, y}, t.deltaPosition = {dx, dy};
        Input::InjectTouch(t);
    }
    // One pointer driven the platform's way: a finger on phones, the left
    // mouse button on PC.
    struct Pointer {
        // Points back to the fixture for the finger path, so a Pointer must not outlive its test.
        TouchInputTest* t;
        bool mouse;
        // The last point injected: MoveTo takes its delta from it, and Release ends the finger
        // there.
        float x = 0, y = 0;
        void Press(float px, float py) {
            x = px, y = py;
            if (mouse) {
                // The position goes in before the button, so the press lands at the new point and
                // not at the old one.
                Input::InjectMousePosition({x, y, 0});
                Input::InjectMouseButton(0, true);
            } else {
                t->Finger(1, TouchPhase::Began, x, y);
            }
        }
        void MoveTo(float px, float py) {
            // The difference has to be taken before x and y are overwritten. From (30, 50) to (30,
            // 80) it is (0, 30). Only the finger is handed it; the mouse gets just the new
            // position.
            const float dx = px - x, dy = py - y;
            x = px, y = py;
            if (mouse)
                Input::InjectMousePosition({x, y, 0});
            else
                t->Finger(1, TouchPhase::Moved, x, y, dx, dy);
        }
        void Release() {
            if (mouse)
                Input::InjectMouseButton(0, false);
            else
                t->Finger(1, TouchPhase::Ended, x, y);
        }
    };
};

// One press, hold, drag and release is played on four platforms, and the same numbers are expected
// whether a finger or the left mouse button drives it.
TEST_F(TouchInputTest, QueriesReadTouchesOnPhonesAndTheMouseOnPC) {
    for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer,
                                     RuntimePlatform::WindowsPlayer, RuntimePlatform::WindowsEditor}) {
        SCOPED_TRACE(engine::RuntimePlatformName(platform));
        engine::Application::SetPlatform(platform);
        const bool pc = platform == RuntimePlatform::WindowsPlayer || platform == RuntimePlatform::WindowsEditor;
        Pointer p{this, pc};
        // An idle frame first, to show that nothing is held over from the platform tested before.
        Step(1, kDt);
        EXPECT_FALSE(InputMotion::TouchInput());
        p.Press(30, 50);
        Step(1, kDt);
        EXPECT_TRUE(InputMotion::TouchInputDown());
        EXPECT_TRUE(InputMotion::DeviceInputDown(0));
        EXPECT_EQ(InputMotion::pos_screenTouch, Vector3(30, 50, 0));
        EXPECT_EQ(InputMotion::TouchDownPosition(), Vector3(30, 50, 0));
        EXPECT_EQ(InputMotion::DevicePosition(), Vector3(30, 50, 0));
        EXPECT_EQ(InputMotion::DeviceInputPosition(), Vector3(30, 50, 0));
        // Nothing is injected for this frame, yet the press still has to count as held.
        Step(1, kDt);
        EXPECT_FALSE(InputMotion::TouchInputDown());  // held, not beginning
        EXPECT_TRUE(InputMotion::TouchInput());
        EXPECT_EQ(InputMotion::TouchDeltaUpDown(), 0);
        // 30 pixels up in a frame clamps to 1; 10 gives a half.
        p.MoveTo(30, 80);
        Step(1, kDt);
        EXPECT_EQ(InputMotion::TouchDeltaUpDown(), 1);
        EXPECT_EQ(InputMotion::TouchDeltaLeftRight(), 0);
        EXPECT_EQ(InputMotion::DeviceDeltaPosition(), Vector3(0, 30, 0));
        // The step from (30, 80) to (20, 90) is (-10, 10), so the two axes must come out with
        // opposite signs.
        p.MoveTo(20, 90);
        Step(1, kDt);
        EXPECT_EQ(InputMotion::TouchDeltaUpDown(), 0.5f);
        EXPECT_EQ(InputMotion::TouchDeltaLeftRight(), -0.5f);
        EXPECT_EQ(InputMotion::TouchPosition0(), Vector3(20, 90, 0));
        p.Release();
        Step(1, kDt);
        EXPECT_TRUE(InputMotion::DeviceInputUp(0));
        // The release counts for one frame only, so this second frame without new input must
        // already read as up no longer.
        Step(1, kDt);
        EXPECT_FALSE(InputMotion::DeviceInputUp(0));
        EXPECT_FALSE(InputMotion::TouchInput());
        // On PC the mouse was last put at (20, 90) and has not moved since, so zero here comes
        // from nothing being pressed, not from where the pointer is.
        EXPECT_EQ(InputMotion::DevicePosition(), Vector3::zero());
        EXPECT_EQ(InputMotion::TouchPosition0(), Vector3::zero());
        // A mouse on a phone is no touch.
        if (!pc) {
            Pointer mouse{this, true};
            mouse.Press(5, 5);
            Step(1, kDt);
            EXPECT_FALSE(InputMotion::TouchInputDown());
            EXPECT_FALSE(InputMotion::TouchInput());
            // Let go before the loop reaches the Windows platforms, where a left button still held
            // would count as a touch.
            mouse.Release();
            Step(1, kDt);
        }
    }
}

TEST_F(TouchInputTest, ADoubleTapIsTwoPressesWithinTheWindowReportedOnce) {
    using Query = std::function<bool()>;
    // Both queries go through the same cases, so they must agree on the window and on reporting
    // once.
    const std::vector<std::pair<const char*, Query>> queries = {
        {"DeviceInputDoubleDown", [] { return InputMotion::DeviceInputDoubleDown(0); }},
        {"TouchInputDoubleDown", [] { return InputMotion::TouchInputDoubleDown(); }},
    };
    struct Case {
        int gapFrames;   // from the first press to the second
        int holdFrames;  // the second press held this long
        // The number of frames in which the query is expected to return true.
        int doubles;
    };
    // 6 frames = 0.1875 s, 13 = 0.40625 s; a single tap has no second press.
    const std::vector<Case> cases = {{6, 1, 1}, {6, 12, 1}, {13, 1, 0}, {0, 0, 0}};
    for (const auto& [name, query] : queries) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " gap " + std::to_string(c.gapFrames));
            InputMotion::ResetState();
            int doubles = 0, at = -1;
            // 40 frames are 1.25 s. The longest case lets go at frame 6 + 12 = 18, which leaves
            // time for a late or repeated report to show.
            for (int f = 0; f < 40; ++f) {
                if (f == 0) Finger(1, TouchPhase::Began, 10, 10);
                if (f == 1) Finger(1, TouchPhase::Ended, 10, 10);
                // The test for a non-zero gap is needed: with a gap of 0 the second press would
                // otherwise fall on frame 0, together with the first.
                if (c.gapFrames && f == c.gapFrames) Finger(1, TouchPhase::Began, 10, 10);
                if (c.gapFrames && f == c.gapFrames + c.holdFrames) Finger(1, TouchPhase::Ended, 10, 10);
                Step(1, kDt);
                if (query()) ++doubles, at = f;
            }
            EXPECT_EQ(doubles, c.doubles);
            if (c.doubles) {
                EXPECT_EQ(at, c.gapFrames);  // on the second press
            }
        }
    }
}

// With both fingers moving, A is higher (500 over 200) and gives its y delta 4, while B is further
// right (300 over 100) and gives its x delta -5, so the sum is -1. The rows are not symmetric: a
// stationary A leaves B's -5 + 6 = 1, but a stationary B gives 0.
TEST_F(TouchInputTest, TheTwoFingerMeasureTakesTheHigherFingersYAndTheRighterFingersX) {
    struct Case {
        TouchPhase a, b;
        float expect;
    };
    // A at (100, 500) moving (3, 4); B at (300, 200) moving (-5, 6).
    const std::vector<Case> cases = {
        {TouchPhase::Moved, TouchPhase::Moved, 4 + -5},
        {TouchPhase::Stationary, TouchPhase::Moved, -5 + 6},  // compared with zeros: B's own deltas
        {TouchPhase::Moved, TouchPhase::Stationary, 0},
        {TouchPhase::Ended, TouchPhase::Moved, 0},
        {TouchPhase::Moved, TouchPhase::Ended, 0},
    };
    Input::SetMultiTouchEnabled(true);
    for (const Case& c : cases) {
        // Both fingers begin in a frame of their own, so the phases of the row arrive on touches
        // that already exist.
        Finger(1, TouchPhase::Began, 100, 500);
        Finger(2, TouchPhase::Began, 300, 200);
        Step(1, kDt);
        Finger(1, c.a, 100, 500, 3, 4);
        Finger(2, c.b, 300, 200, -5, 6);
        Step(1, kDt);
        EXPECT_EQ(InputMotion::GetMovDelta(), c.expect);
        EXPECT_EQ(InputMotion::MoveDelta_touch(), c.expect);
        EXPECT_EQ(InputMotion::TouchDeltaUpDown(), 0);  // two fingers: no single drag
        Finger(1, TouchPhase::Ended, 100, 500);
        Finger(2, TouchPhase::Ended, 300, 200);
        // Two frames pass before the next row begins fingers 1 and 2 again.
        Step(2, kDt);
    }
    Finger(1, TouchPhase::Began, 100, 500, 3, 4);
    Step(1, kDt);
    EXPECT_EQ(InputMotion::GetMovDelta(), 0);  // one finger
}

TEST_F(TouchInputTest, KeysCountInTheFrameTheyGoDownAndTheMouseAxesAreCrossed) {
    struct Case {
        engine::Key key;
        // A plain function pointer, because the loop below compares it with the entries of the
        // list of all four queries.
        bool (*query)();
    };
    const std::vector<Case> cases = {
        {engine::Key::W, &InputMotion::DeviceKeyInputUp},
        {engine::Key::UpArrow, &InputMotion::DeviceKeyInputUp},
        {engine::Key::S, &InputMotion::DeviceKeyInputDown},
        {engine::Key::DownArrow, &InputMotion::DeviceKeyInputDown},
        {engine::Key::A, &InputMotion::DeviceKeyInputLeft},
        {engine::Key::LeftArrow, &InputMotion::DeviceKeyInputLeft},
        {engine::Key::D, &InputMotion::DeviceKeyInputRight},
        {engine::Key::RightArrow, &InputMotion::DeviceKeyInputRight},
    };
    bool (*all[])() = {&InputMotion::DeviceKeyInputUp, &InputMotion::DeviceKeyInputDown,
                       &InputMotion::DeviceKeyInputLeft, &InputMotion::DeviceKeyInputRight};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        Input::InjectKeyDown(c.key);
        Step(1, kDt);
        // The comparison is itself the expected value: for W the up query must be true and the
        // other three false.
        for (auto q : all) EXPECT_EQ(q(), q == c.query);
        Step(1, kDt);
        EXPECT_FALSE(c.query());  // still held: not this frame
        Input::InjectKeyUp(c.key);
        Step(1, kDt);
    }
    // The two values differ in size and sign, so a query reading the wrong axis cannot pass. The
    // vertical query is expected to give "Mouse X" and the horizontal one "Mouse Y".
    Input::InjectAxis("Mouse X", 0.25f);
    Input::InjectAxis("Mouse Y", -0.5f);
    Step(1, kDt);
    EXPECT_EQ(InputMotion::DeviceGetAxisVertical(), 0.25f);
    EXPECT_EQ(InputMotion::DeviceGetAxisHorizontal(), -0.5f);
}

// Adds an avatar with a collider straight ahead of the camera and keeps the screen point it
// projects to, so a press at that point sends a ray through it.
class PickTest : public TouchInputTest {
protected:
    static constexpr int kAvatarLayer = 8;
    void SetUp() override {
        TouchInputTest::SetUp();
        // Listeners added under "Avatar" and under the number 8 must land in the same list, which
        // depends on this pairing.
        engine::LayerNames::SetLayerName(kAvatarLayer, "Avatar");
        engine::LayerNames::SetLayerName(9, "Wall");
        picker = CRayCastManager::getInstance();
        ASSERT_TRUE(picker);
        click = engine::GameObject::Create("map")->AddComponent<COnClick>();
        click->SetActive(true);
        // Ten units in front of the main camera.
        auto go = engine::GameObject::Create("npc");
        go->SetLayer(kAvatarLayer);
        const engine::Transform* cam = camera->GetTransform();
        go->GetTransform()->SetPosition(cam->GetPosition() + cam->GetForward() * 10);
        go->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
        avatar = go->AddComponent<CAvatar>();
        avatar->setAvatarUid(42);
        at = camera->GetComponent<engine::Camera>()->WorldToScreenPoint(go->GetTransform()->GetPosition());
        // Only x and y matter for a press. The same value is later injected as a mouse position,
        // which has z = 0 throughout these tests.
        at.z = 0;
    }
    void TearDown() override {
        avatar.reset();
        // Layer names are shared by the whole process, so they are reset here to keep 8 and 9 from
        // reaching other tests.
        engine::LayerNames::Reset();
        TouchInputTest::TearDown();
    }
    CRayCastManager* picker = nullptr;
    engine::Ref<COnClick> click;
    engine::Ref<CAvatar> avatar;
    Vector3 at;
};

TEST_F(PickTest, APressOnAnAvatarSelectsItAndAPressOverTheUIPicksNothing) {
    Finger(1, TouchPhase::Began, at.x, at.y);
    Frame();
    Frame();
    EXPECT_EQ(Events(), "AVATAR_SELECT=42");
    Finger(1, TouchPhase::Ended, at.x, at.y);
    Frame();
    // Off the avatar: nothing.
    Finger(1, TouchPhase::Began, at.x + 300, at.y);
    Frame();
    Frame();
    // Empty also means that the selection of 42 read earlier is not reported a second time.
    EXPECT_EQ(Events(), "");
    Finger(1, TouchPhase::Ended, at.x + 300, at.y);
    Frame();

    // A widget under the same point.
    auto panelGo = toolkit::UIKit::AddChild(root.get());
    panelGo->AddComponent<toolkit::UIPanel>();
    auto widget = toolkit::UIKit::AddWidget<toolkit::UIWidget>(panelGo.get(), 1);
    widget->SetDimensions(2000, 2000);
    widget->GetGameObject()->AddComponent<toolkit::UIHitBox>();
    Frame();
    // Makes sure the point really lies over the UI; otherwise the empty result below would prove
    // nothing.
    ASSERT_TRUE(toolkit::UICamera::IsOverUI({at.x, at.y}));
    Finger(1, TouchPhase::Began, at.x, at.y);
    Frame();
    Frame();
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(click->m_clickAvatarUid, 0u);
}

TEST_F(PickTest, ListenersAreKeptOncePerTargetAndMethodAndHearWhichInputPicked) {
    std::vector<int> heard;
    const engine::Ref<engine::Object> owner = engine::GameObject::Create("owner");
    // Each call makes a new callback, so the two "a" listeners are equal only in owner and method
    // name, and the repeat has to be recognised by that pair.
    auto listener = [&](const char* method) {
        return CRayCastManager::HitListener{owner, method, [&heard](int32_t id, const engine::RaycastHit& hit) {
                                                EXPECT_EQ(hit.gameObject->GetName(), "npc");
                                                heard.push_back(id);
                                            }};
    };
    CRayCastManager::AddListener("Avatar", listener("a"));
    CRayCastManager::AddListener("Avatar", listener("a"));  // the same pair again
    CRayCastManager::AddListener(kAvatarLayer, listener("b"));
    CRayCastManager::AddListener("NoSuchLayer", listener("c"));
    ASSERT_EQ(picker->m_ListenerDic[kAvatarLayer].size(), 3u);  // "a", "b" and the avatar's own
    // Two fingers beginning at once: both inputs pick in the same frame.
    Input::SetMultiTouchEnabled(true);
    Finger(1, TouchPhase::Began, at.x, at.y);
    Finger(2, TouchPhase::Began, at.x, at.y);
    Step(1, kDt);
    // Input 1 reaches both "a" and "b" before input 2 does. "c", added under an unknown layer
    // name, adds no entry.
    EXPECT_EQ(heard, (std::vector<int>{1, 1, 2, 2}));
    Finger(1, TouchPhase::Ended, at.x, at.y);
    Finger(2, TouchPhase::Ended, at.x, at.y);
    Step(2, kDt);

    // On PC the mouse buttons are the inputs; the touches do not pick.
    heard.clear();
    // "b" was added by layer number and is removed by layer name; both lead to the same list.
    CRayCastManager::RemoveListener("Avatar", owner.get(), "b");
    engine::Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    Finger(1, TouchPhase::Began, at.x, at.y);
    Step(1, kDt);
    EXPECT_TRUE(heard.empty());
    Input::InjectMousePosition(at);
    Input::InjectMouseButton(1, true);
    Step(1, kDt);
    // Button 1 is reported as input 2, and just once, since "a" is the only one of the recording
    // listeners left on this layer.
    EXPECT_EQ(heard, std::vector<int>{2});
    Input::InjectMouseButton(1, false);

    // A destroyed avatar's listeners are gone with it.
    engine::GameObject::DestroyImmediate(avatar->GetGameObject());
    // Of the three listeners, "b" was removed and the avatar's own went with it, which leaves "a".
    EXPECT_EQ(picker->m_ListenerDic[kAvatarLayer].size(), 1u);
}

}  // namespace
