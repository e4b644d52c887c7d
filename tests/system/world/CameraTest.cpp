// The follow camera (placements against Python's math and scipy's rotations,
// cull distances, field of view, no target), its shake frame by frame, and
// camera path texts parsed and flown with a simulated clock to the end event.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/MotionBlur.h"
#include "support/SystemState.h"
#include "system/core/log/DB.h"
#include "system/lua/CLuaManager.h"
#include "system/world/CamCtrl.h"
#include "system/world/CamPathTween.h"
#include "system/world/CameraOracle.h"
#include "system/world/WorldComponents.h"

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

using cameraoracle::ExpectNear;

std::vector<std::vector<double>> AskCameraOracle(const std::string& dir, const std::vector<std::string>& q) {
    return cameraoracle::Ask(dir, q);
}

// Angles in [0, 360) may sit either side of the wrap.
double AngleGap(double a, double b) {
    // The remainder is the gap one way round the circle, and the smaller of it and its complement
    // is the real one: 359.9 against 0.1 gives 359.8, then 0.2.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Fixture with a main camera, the follow controller and a player object. The follow starts
// disabled and without a target, so a test that wants it to place the camera must both enable it
// and set targetTransform.
class CameraTest : public support::SystemHarness {
protected:
    void SetUp() override {
        SystemHarness::SetUp();
        log.SetQuiet(true);
        RegisterWorldComponents();
        mainObject = GameObject::Create("Main Camera");
        camera = mainObject->AddComponent<engine::Camera>();
        follow = CamCtrl::getInstance();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use follow
        // without checking it.
        ASSERT_TRUE(follow);
        target = GameObject::Create("player");
    }
    engine::Transform* Cam() { return mainObject->GetTransform(); }
    // Reads the ids without removing them, so events add up over a test and comparing the whole
    // list also proves how often one was queued.
    std::vector<std::string> QueuedEvents() {
        std::vector<std::string> ids;
        if (CLuaManager::g_instance)
            for (const auto& c : CLuaManager::g_instance->m_lstUILuaCall) ids.push_back(c->strEventID);
        return ids;
    }
    // A path flyer on its own object.
    Ref<CamPathTween> Flyer() {
        // The flyer has to be stepped once before it is given a path: that frame finds the camera,
        // after which it disables itself until SetPath enables it again.
        Ref<CamPathTween> t = GameObject::Create("cam path")->AddComponent<CamPathTween>();
        Step();  // finds the main camera and waits
        EXPECT_FALSE(t->GetEnabled());
        EXPECT_EQ(t->mainCamera.get(), mainObject.get());
        return t;
    }

    Ref<GameObject> mainObject, target;
    Ref<engine::Camera> camera;
    CamCtrl* follow = nullptr;
};

// All queries go to the oracle in one run, then each case is set on the same follow camera and
// stepped for one frame. An answer holds the position at 0 to 2, the Euler angles at 3 to 5 and
// the up vector at 6 to 8.
TEST_F(CameraTest, FollowPlacementsMatchPythonAndScipy) {
    struct Case {
        Vector3 target;
        float distance, pitch, up;
    };
    // For the defaults, 17 x sin 34 = 9.506 and 17 x cos 34 = 14.094. The up value of 1 is not
    // part of the camera's height.
    const Case cases[] = {
        {{0, 0, 0}, 17, 34, 1},        // the defaults: +9.506 up, -14.094 back
        {{12.5f, 3, -40}, 17, 34, 1},  // elsewhere on the map
        {{-3, 0, 7}, 25, 60, 2.5f},    // steep and far
        {{100, -5, 100}, 8, 0, 0.5f},  // level
        {{1, 2, 3}, 10, -20, 0},       // from below
    };
    std::vector<std::string> queries;
    for (const Case& c : cases) {
        char q[160];
        // %g keeps six significant digits, which writes all of these values exactly, so Python and
        // the engine start from the same numbers.
        std::snprintf(q, sizeof q, "follow %g %g %g %g %g %g", c.target.x, c.target.y, c.target.z, c.distance, c.pitch,
                      c.up);
        queries.push_back(q);
    }
    const auto want = AskCameraOracle(writable.Path(), queries);
    // Fatal, because the loop below indexes the answers by case.
    ASSERT_EQ(want.size(), std::size(cases));
    EXPECT_FALSE(follow->GetEnabled());  // added disabled
    follow->SetEnabled(true);
    follow->targetTransform = target->GetTransform();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        target->GetTransform()->SetPosition(c.target);
        follow->SetDistance(c.distance);
        follow->m_rotationX = c.pitch;
        // The setter takes hundredths of a unit: an up value of 2.5 is passed as 250.
        follow->SetDistanceUpTarget(c.up * 100);
        Step();
        ExpectNear(Cam()->GetPosition(), want[i], 0, queries[i]);
        const Vector3 e = Cam()->GetEulerAngles();
        EXPECT_LT(AngleGap(e.x, want[i][3]), 1e-2) << queries[i] << " x " << e.x;
        EXPECT_LT(AngleGap(e.y, want[i][4]), 1e-2) << queries[i] << " y " << e.y;
        EXPECT_LT(AngleGap(e.z, want[i][5]), 1e-2) << queries[i] << " z " << e.z;
        ExpectNear(Cam()->GetUp(), want[i], 6, queries[i] + " up");
    }
    // Ties the oracle itself to the hand-worked default case, so the script and the engine cannot
    // drift together unnoticed.
    EXPECT_NEAR(want[0][1], 9.506, 1e-3);
    EXPECT_NEAR(want[0][2], -14.094, 1e-3);
}

// Goes through three states in which the follow must do nothing: no target set, follow switched
// off, and a target whose object was destroyed. The shake time must still be 5 after all nine
// frames, so an idle follow does not use it up either.
TEST_F(CameraTest, NoLiveTargetOrNoFollowLeavesTheCameraAndTheShakeAlone) {
    follow->SetEnabled(true);
    Cam()->SetPosition({1, 2, 3});
    follow->shakeOrder->isShake = true;
    follow->shakeOrder->shakeTimes = 5;
    Step(3);
    EXPECT_EQ(Cam()->GetPosition(), Vector3(1, 2, 3));
    follow->targetTransform = target->GetTransform();
    follow->SetIsFollow(false);
    Step(3);
    EXPECT_EQ(Cam()->GetPosition(), Vector3(1, 2, 3));
    follow->SetIsFollow(true);
    // Nothing here clears targetTransform, so the follow itself has to cope with a target that
    // died while it was set.
    GameObject::DestroyImmediate(target);
    Step(3);
    EXPECT_EQ(Cam()->GetPosition(), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(follow->shakeOrder->shakeTimes, 5);
}

TEST_F(CameraTest, CullDistancesFieldOfViewAndAvatarWindows) {
    camera->SetFarClipPlane(150);
    follow->SetVisibleRange(60);
    // The visible range of 60 applies to layer 12 as it is and to layer 13 with 10 added. The
    // other layers sampled, among them the direct neighbours 11 and 14, stay at the far plane.
    EXPECT_FLOAT_EQ(camera->GetCullDistance(12), 60);
    EXPECT_FLOAT_EQ(camera->GetCullDistance(13), 70);
    for (int layer : {0, 11, 14, 19, 31}) EXPECT_FLOAT_EQ(camera->GetCullDistance(layer), 150) << layer;
    EXPECT_FLOAT_EQ(follow->m_visibleRange, 60);
    // Follow off gives every layer the far plane again; on restores nothing.
    follow->SetIsFollow(false);
    EXPECT_FLOAT_EQ(camera->GetCullDistance(12), 150);
    EXPECT_FALSE(follow->m_viewRange);
    follow->SetIsFollow(true);
    EXPECT_FLOAT_EQ(camera->GetCullDistance(13), 150);
    follow->SetFieldOfView(42);
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 42);
    follow->SetDistanceAvatar(17);
    // 17 halves to 8 with the odd unit dropped, and the static distance builds on that: 2 x 8 /
    // 1.5 = 10.667, where 17 / 1.5 would give 11.333.
    EXPECT_FLOAT_EQ(follow->m_activeDisOfAvatar, 8);
    EXPECT_FLOAT_EQ(follow->m_activeDisOfStaticAvatar, 16 / 1.5f);
}

TEST_F(CameraTest, ShakeMovesTheCameraByTheWholeOffsetOnEveryFrame) {
    follow->SetEnabled(true);
    follow->targetTransform = target->GetTransform();
    Step();
    // The target stays put for the whole test, so any later difference from this position is the
    // shake's offset.
    const Vector3 placed = Cam()->GetPosition();
    // Fills in a whole order but leaves running counters such as shakeXLife alone; the second
    // shake therefore relies on the first having reset them when it ended.
    auto shake = [&](float seconds, float x, int xTimes, float y, int yTimes, float delay) {
        ShakeOrder& o = *follow->shakeOrder;
        o.isShake = true;
        o.shakeTimes = seconds;
        o.shakeX = x;
        o.shakeXTimes = xTimes;
        o.shakeY = y;
        o.shakeYTimes = yTimes;
        o.delay = delay;
    };
    auto frames = [&](int n) {
        std::vector<Vector3> out;
        for (int i = 0; i < n; ++i) {
            Step(1, 0.1f);
            out.push_back(Cam()->GetPosition() - placed);
        }
        return out;
    };
    // X steps on frames 3, 5, 7, 9, 11 (+0.2, 0, -0.2, 0, +0.2) and Y on the
    // first frame only; each offset holds until the axis's next step.
    shake(1.05f, 0.2f, 2, 0.1f, 0, 0);
    // With frames of 0.1 s, ten frames leave 0.05 s of the 1.05 s and the eleventh uses it up. The
    // half frame of slack keeps float rounding from changing that count.
    const float wantX[] = {0, 0, 0.2f, 0.2f, 0, 0, -0.2f, -0.2f, 0, 0, 0.2f};
    const float wantY[] = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f};
    const auto got = frames(11);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, wantX[i], 1e-4) << "frame " << i + 1;
        EXPECT_NEAR(got[i].y, wantY[i], 1e-4) << "frame " << i + 1;
        EXPECT_NEAR(got[i].z, 0, 1e-4) << "frame " << i + 1;
    }
    // The eleventh frame used the last of the time: the order is idle again.
    EXPECT_FALSE(follow->shakeOrder->isShake);
    EXPECT_EQ(follow->shakeOrder->shakeXLife, 0);
    for (const Vector3& d : frames(2)) EXPECT_NEAR(d.magnitude(), 0, 1e-4);

    // A delayed shake waits two frames, and its first frame starts from no
    // offset (no jump back by the last shake's +0.2).
    shake(0.25f, 0.5f, 0, 0, 0, 0.15f);
    const auto second = frames(6);
    // The 0.15 s delay lasts two frames. The 0.25 s shake then covers three (0.15 left, 0.05 left,
    // used up), and the sixth frame is back at no offset.
    const float want2[] = {0, 0, 0.5f, 0.5f, 0.5f, 0};
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_NEAR(second[i].x, want2[i], 1e-4) << "frame " << i + 1;
        EXPECT_NEAR(second[i].y, 0, 1e-4) << "frame " << i + 1;
    }
}

// Flies one text through a timed node, its hold, a jump and the end, checking position, angles,
// node index and events at frame counts worked out from the times. A node reads x, y, z, Euler X,
// Euler Y, tween time, hold time.
TEST_F(CameraTest, PathTextsFlyNodeByNodeToTheEndEvent) {
    Ref<CamPathTween> t = Flyer();
    follow->SetEnabled(true);
    follow->targetTransform = target->GetTransform();
    Cam()->SetPosition({0, 0, 0});
    Cam()->SetLocalEulerAngles({350, 0, 0});
    // Node 1: one second to (10, 20, 0) at Euler (20, 90); hold 0.25 s.
    // Node 2: tween time 0 jumps to (0, 5, 5) and holds 0.25 s. Empty nodes
    // drop. Frames of 1/8 s keep the clock's sums exact.
    const float dt = 0.125f;
    t->SetPath("10,20,0,20,90,1,0.25||0, 5 ,5,45,180,0,0.25|");
    EXPECT_TRUE(t->GetEnabled());
    // The follow is enabled and has a target, so it would place the camera itself if the flight
    // did not switch isFollow off.
    EXPECT_FALSE(follow->isFollow);
    EXPECT_FLOAT_EQ(camera->GetFarClipPlane(), CamPathTween::kFlightFarPlane);
    ASSERT_TRUE(t->curPath);
    EXPECT_EQ(t->curPath->size(), 2u);
    // Four frames are 0.5 s of the one-second tween, so position and yaw are at half: (5, 10, 0)
    // and 45.
    Step(4, dt);
    ExpectNear(Cam()->GetPosition(), {5, 10, 0}, 0, "halfway");
    // X turns from 350 the short way: 350 + (20 + 10) x 0.5 = 365, i.e. 5.
    const Vector3 half = Cam()->GetLocalEulerAngles();
    EXPECT_LT(AngleGap(half.x, 5), 1e-2) << half.x;
    EXPECT_LT(AngleGap(half.y, 45), 1e-2) << half.y;
    Step(4, dt);
    ExpectNear(Cam()->GetPosition(), {10, 20, 0}, 0, "node 1");
    Step(2, dt);  // holding
    ExpectNear(Cam()->GetPosition(), {10, 20, 0}, 0, "holding");
    // The index counts the nodes taken so far, so it reads 1 while node 1 is flown and held.
    EXPECT_EQ(t->curPathIndex, 1);
    EXPECT_TRUE(QueuedEvents().empty());
    Step(1, dt);  // the hold is over: node 2
    EXPECT_EQ(t->curPathIndex, 2);
    Step(1, dt);
    ExpectNear(Cam()->GetPosition(), {0, 5, 5}, 0, "node 2 at once");
    const Vector3 e2 = Cam()->GetLocalEulerAngles();
    EXPECT_LT(AngleGap(e2.x, 45), 1e-2);
    EXPECT_LT(AngleGap(e2.y, 180), 1e-2);
    Step(1, dt);
    EXPECT_TRUE(t->GetEnabled());
    EXPECT_TRUE(QueuedEvents().empty());
    Step(1, dt);
    EXPECT_FALSE(t->GetEnabled());
    // Comparing the whole list shows that the end event was queued exactly once.
    EXPECT_EQ(QueuedEvents(), std::vector<std::string>{"CAM_PATH_TWEEN_END"});
    EXPECT_TRUE(follow->isFollow);
    EXPECT_FLOAT_EQ(camera->GetFarClipPlane(), CamPathTween::kFollowFarPlane);
    EXPECT_FALSE(t->curPath);
    EXPECT_EQ(t->formatStr, "");
    // The follow camera has the camera back.
    Step();
    // 17 is the follow's default distance, which shows that it places the camera again on the
    // first frame after the flight.
    EXPECT_NEAR((Cam()->GetPosition() - target->GetTransform()->GetPosition()).magnitude(), 17, 1e-3);
}

TEST_F(CameraTest, EulerTurnsReachTheTargetUpToWholeTurns) {
    struct Case {
        Vector3 from, to;
        float rate;
        Vector3 want;
    };
    // The result may leave 0 to 360, and the turn is not always the short one: Y from 200 to 90
    // climbs 250 to 450 instead of dropping 110. A negative target is approached downwards, so a
    // quarter of the way from 0 to -30 is -7.5.
    const Case cases[] = {
        {{350, 0, 0}, {20, 0, 0}, 1, {380, 0, 0}},  // up through a full turn
        {{350, 0, 0}, {20, 0, 0}, 0.5f, {365, 0, 0}},
        {{10, 200, 270}, {30, 90, 0}, 1, {30, 450, -90}},  // Z is not turned, only wrapped
        {{0, 0, 0}, {-30, 90, 0}, 0.25f, {-7.5f, 22.5f, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 got = CamPathTween::LerpEuler(c.from, c.to, c.rate);
        EXPECT_NEAR(got.x, c.want.x, 1e-3);
        EXPECT_NEAR(got.y, c.want.y, 1e-3);
        EXPECT_NEAR(got.z, c.want.z, 1e-3);
    }
    // 380 is the orientation of 20, by scipy's rotations in the engine's order.
    const auto want = AskCameraOracle(writable.Path(), {"euler 20 90 0"});
    ASSERT_EQ(want.size(), 1u);
    Cam()->SetLocalEulerAngles({380, 450, 0});
    // This answer has another layout than a follow answer: forward at 0 to 2, up at 3 to 5.
    ExpectNear(Cam()->GetForward(), want[0], 0, "forward");
    ExpectNear(Cam()->GetUp(), want[0], 3, "up");
}

TEST_F(CameraTest, ShortTweensAreMotionBlurredAndJumpsAreNot) {
    Ref<CamPathTween> t = Flyer();
    t->SetPath("1,0,0,0,0,0.3,0.1|2,0,0,0,0,0,0.1");
    Ref<engine::MotionBlur> blur = t->GetComponent<engine::MotionBlur>();
    ASSERT_TRUE(blur);
    EXPECT_TRUE(blur->GetEnabled());
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.8f);
    // Waits for the index instead of counting frames, since steps of 0.1 s do not add up exactly
    // in floats.
    EXPECT_TRUE(StepUntil([&] { return t->curPathIndex == 2; }, 20, 0.1f));
    EXPECT_FALSE(blur->GetEnabled());  // a tween time of 0 is no flight
    EXPECT_TRUE(StepUntil([&] { return !t->GetEnabled(); }, 20, 0.1f));
    EXPECT_FALSE(blur->GetEnabled());
}

// One bad field refuses the whole text, even when an earlier node is good, and the flyer stays
// disabled with the follow still on. Nodes and fields are counted from 1 in the error line.
TEST_F(CameraTest, PathTextsThatDoNotParseAreRefusedAndNothingMoves) {
    Ref<CamPathTween> t = Flyer();
    follow->SetEnabled(true);
    struct Case {
        const char* text;
        const char* named;  // inside the error line
    };
    // The number check is strict: nan, an empty field and trailing characters as in 7e are
    // refused, and so is 1e99, which is beyond the range of a float.
    const Case cases[] = {
        {"1,2,3,4,5,6", "node 1 '1,2,3,4,5,6' has 6 of the 7 numbers"},
        {"1,2,3,4,5,6,7|1,2,x,4,5,6,7", "node 2 '1,2,x,4,5,6,7' field 3 'x' is no number"},
        {"1,2,3,4,5,6,nan", "field 7 'nan' is no number"},
        {"1,2,3,4,,6,7", "field 5 '' is no number"},
        {"1,2,3,4,5,6,7e", "field 7 '7e' is no number"},
        {"1,2,3,4,5,6,1e99", "field 7 '1e99'"},
    };
    // The follow has no target in this test and so leaves the camera alone; a change of position
    // could come from the flyer.
    Cam()->SetPosition({4, 5, 6});
    for (const Case& c : cases) {
        // Cleared for each text, so the count of one error below belongs to this text alone.
        log.Clear();
        t->SetPath(c.text);
        EXPECT_EQ(log.Count(engine::LogType::Error), 1) << c.text << "\n" << log.Dump();
        EXPECT_TRUE(log.Contains(engine::LogType::Error, c.named)) << c.text << "\n" << log.Dump();
        EXPECT_FALSE(t->GetEnabled()) << c.text;
        EXPECT_FALSE(t->curPath) << c.text;
        EXPECT_TRUE(follow->isFollow) << c.text;
        Step(3, 0.1f);
        EXPECT_EQ(Cam()->GetPosition(), Vector3(4, 5, 6)) << c.text;
    }
    EXPECT_TRUE(QueuedEvents().empty());
    // A good text afterwards flies.
    t->SetPath("0,0,0,0,0,0,0");
    EXPECT_TRUE(t->GetEnabled());
}

TEST_F(CameraTest, SetPathDuringAFlightJumpsOnAndTheTriggerStartsTheConfiguredPath) {
    Ref<CamPathTween> t = Flyer();
    t->EndEvent = "";
    t->SetPath("10,0,0,0,0,1,0|20,0,0,0,0,1,0|30,0,0,0,0,1,0");
    // 0.2 s into a one-second tween, so node 1 is still being flown when the next SetPath arrives.
    Step(2, 0.1f);
    t->SetPath("ignored while flying");
    // The new text is not parsed or stored; the call just moves the flight on from node 1 to node
    // 2.
    EXPECT_EQ(t->curPathIndex, 2);
    EXPECT_EQ(t->formatStr, "10,0,0,0,0,1,0|20,0,0,0,0,1,0|30,0,0,0,0,1,0");
    t->EndTween();
    EXPECT_FALSE(t->GetEnabled());
    EXPECT_TRUE(QueuedEvents().empty());  // no end event when it is ""

    // The owner's configured nodes start on the next frame after the trigger.
    t->EndEvent = CamPathTween::kDefaultEndEvent;
    // With this off, the end of the flight leaves isFollow false, so the camera stays at the last
    // node instead of going back to the follow.
    t->EndResetMainCam = false;
    t->pathStr = {"5,5,5,0,0,0.2,0"};
    t->IsTrigger = true;
    // EndTween left the flyer disabled, so it must be enabled again for its next frame to see the
    // trigger. That frame clears IsTrigger, so one trigger starts one flight.
    t->SetEnabled(true);
    Step(1, 0.1f);
    EXPECT_FALSE(t->IsTrigger);
    EXPECT_TRUE(t->isTween);
    EXPECT_TRUE(StepUntil([&] { return !t->GetEnabled(); }, 20, 0.1f));
    ExpectNear(Cam()->GetPosition(), {5, 5, 5}, 0, "configured node");
    EXPECT_FALSE(follow->isFollow);  // not handed back
    // One entry for two flights: the one cut short by EndTween added none.
    EXPECT_EQ(QueuedEvents(), std::vector<std::string>{"CAM_PATH_TWEEN_END"});
}

}  // namespace
