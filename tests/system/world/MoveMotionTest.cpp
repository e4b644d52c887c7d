// An avatar's movement under a simulated clock of 1/32 s frames (exact
// binary sums): runs covered in whole steps (the step count checked against
// Python's round), paths, charges and pushes that land on their targets,
// the paused run that stops on its target, the turn across 0/360, and the
// one-shot callback.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "engine/CharacterController.h"
#include "system/ui/input/InputFixture.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CSceneManager.h"

using engine::Vector3;

namespace {

constexpr float kDt = 1.0f / 32.0f;

class MoveMotionTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        auto go = engine::GameObject::Create("walker");
        avatar = go->AddComponent<CAvatar>();
        avatar->setAvatarUid(5);
        motion = avatar->moveMotion.get();
        motion->m_characterController = go->AddComponent<engine::CharacterController>();
        go->GetTransform()->SetPosition(Floor(0, 0));
        motion->m_callBack = [this](const script::Value& v) { done.push_back(v.AsString()); };
        motion->callBackParam = script::Value("end");
    }
    static Vector3 Floor(float x, float z) { return {x, CSceneManager::getFloorY(x, z), z}; }
    Vector3 Pos() const { return avatar->m_transform->GetPosition(); }
    // Frames until the callback fired (or the limit); how many ran.
    int FramesToDone(int limit = 200) {
        int n = 0;
        while (done.empty() && n < limit) Step(1, kDt), ++n;
        return n;
    }

    engine::Ref<CAvatar> avatar;
    CMoveMotion* motion = nullptr;
    std::vector<std::string> done;
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(MoveMotionTest, ARunIsCoveredInWholeStepsThenCompletesOnce) {
    struct Case {
        float length;
        bool walk;
    };
    // Step 10/32 (5/32 walking); x.5 quotients check ties to even.
    const std::vector<Case> cases = {{1.25f, false},    {1.5f, false}, {0.78125f, false}, {1.09375f, false},
                                     {0.15625f, false}, {1.0f, true},  {0.234375f, true}};
    std::ostringstream cmd;
    cmd << "python3 -c \"for l, s in [";
    for (const Case& c : cases) cmd << "(" << c.length << "," << (c.walk ? 5.0 / 32 : 10.0 / 32) << "),";
    cmd << "]: print(max(1, round(l / s)))\"";
    FILE* p = popen(cmd.str().c_str(), "r");
    ASSERT_TRUE(p);
    std::vector<int> steps;
    int n = 0;
    while (fscanf(p, "%d", &n) == 1) steps.push_back(n);
    pclose(p);
    ASSERT_EQ(steps.size(), cases.size());

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        avatar->m_transform->SetPosition(Floor(0, 0));
        done.clear();
        motion->m_callBack = [this](const script::Value& v) { done.push_back(v.AsString()); };
        motion->callBackParam = script::Value("end");
        motion->setMotionRun(Floor(cases[i].length, 0), 0, cases[i].walk);
        EXPECT_FLOAT_EQ(motion->getMoveSpeed(), cases[i].walk ? 5.0f : 10.0f);
        // One frame per step, and the next frame completes.
        EXPECT_EQ(FramesToDone(), steps[i] + 1);
        EXPECT_FLOAT_EQ(motion->m_step * float(steps[i]), cases[i].length);
        ExpectNear(Pos(), Floor(cases[i].length, 0));
        EXPECT_TRUE(motion->IsMoveStop());
        EXPECT_EQ(done, std::vector<std::string>{"end"});
        Step(3, kDt);
        EXPECT_EQ(done.size(), 1u);  // one-shot
        EXPECT_TRUE(motion->callBackParam.IsNone());
    }
}

TEST_F(MoveMotionTest, APathVisitsEveryPointAndAnEmptyPathIsRefused) {
    EXPECT_FALSE(motion->setMovePath({}, 0, 0));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "empty path"));
    Step(5, kDt);
    EXPECT_TRUE(motion->IsMoveStop());
    ExpectNear(Pos(), Floor(0, 0));

    const std::vector<Vector3> path = {Floor(1.25f, 0), Floor(1.25f, 2.5f), Floor(0, 2.5f)};
    ASSERT_TRUE(motion->setMovePath(path, 0, 5));
    EXPECT_EQ(motion->moveTarget(), path[0]);
    EXPECT_EQ(motion->movePath().size(), 2u);
    EXPECT_EQ(motion->endPoint(), path[2]);
    // Each point becomes the target in turn (within a step of a point the
    // next one is taken, so corners are cut by less than a step).
    std::vector<Vector3> targets{motion->moveTarget()};
    for (int i = 0; i < 100 && done.empty(); ++i) {
        Step(1, kDt);
        if (!(motion->moveTarget() == targets.back())) targets.push_back(motion->moveTarget());
        EXPECT_LE(Pos().x, 1.25f + 1e-4f);
        EXPECT_LE(Pos().z, 2.5f + 1e-4f);
    }
    EXPECT_EQ(targets, path);
    ExpectNear(Pos(), path[2]);
    EXPECT_TRUE(motion->movePath().empty());
    EXPECT_EQ(done, std::vector<std::string>{"end"});

    // The list it already follows, handed back: its points are kept.
    motion->setMovePath(path, 0, 5);
    motion->setMovePath(motion->movePath(), 0, 5);
    EXPECT_EQ(motion->moveTarget(), path[1]);
    EXPECT_EQ(motion->movePath(), std::vector<Vector3>{path[2]});
}

TEST_F(MoveMotionTest, APausedRunStopsOnItsTargetEvenWhenTheLastStepIsLonger) {
    for (float left : {0.125f, 0.15625f, 0.1875f, 0.21875f}) {
        SCOPED_TRACE(left);
        avatar->m_transform->SetPosition(Floor(0, 0));
        done.clear();
        Step(1, kDt);
        motion->setMotionRun(Floor(left, 0), 0, false);
        motion->setMoveSpeed(10);  // the held step: 0.3125, longer than what is left
        motion->setPause(true);
        Step(5, kDt);
        ExpectNear(Pos(), Floor(left, 0));
        EXPECT_FALSE(motion->IsMoveStop());  // held, not completed
        EXPECT_TRUE(done.empty());
        motion->setPause(false);
        Step(1, kDt);
        EXPECT_TRUE(motion->IsMoveStop());
        motion->m_callBack = [this](const script::Value& v) { done.push_back(v.AsString()); };
    }
}

TEST_F(MoveMotionTest, ChargesAndPushesWaitThenLandOnTheirTargets) {
    for (bool charge : {true, false}) {
        SCOPED_TRACE(charge);
        avatar->m_transform->SetPosition(Floor(0, 0));
        done.clear();
        motion->m_callBack = [this](const script::Value& v) { done.push_back(v.AsString()); };
        motion->callBackParam = script::Value("end");
        // 2 units at 8/s with a quarter-second wait: 8 frames still, then
        // 8 frames of 0.25, then one that places it.
        if (charge)
            motion->Charge({0, 99, 2}, 8, 0.25f);
        else
            motion->BePushed({0, 99, 2}, 8, 0.25f);
        EXPECT_EQ(motion->moveTarget(), Floor(0, 2));
        motion->setMotionRun(Floor(5, 5), 0, false);  // ignored meanwhile
        EXPECT_EQ(motion->moveTarget(), Floor(0, 2));
        Step(8, kDt);
        ExpectNear(Pos(), Floor(0, 0));
        EXPECT_EQ(FramesToDone(), 9);
        EXPECT_EQ(Pos(), Floor(0, 2));
        EXPECT_FALSE(motion->m_isCharge || motion->m_isBePushed);
        EXPECT_EQ(done, std::vector<std::string>{"end"});
        EXPECT_TRUE(motion->IsMoveStop());
    }
    // A path given during a charge starts once the charge is over.
    done.clear();
    motion->m_callBack = [this](const script::Value& v) { done.push_back(v.AsString()); };
    motion->Charge({0, 0, 2.5f}, 10, 0);
    motion->setMovePath({Floor(1.25f, 2.5f)}, 0, 1.25f);
    // Half a unit at 0.3125 a frame passes the target on the second frame;
    // the third places it there and ends the charge.
    EXPECT_EQ(FramesToDone(), 3);
    EXPECT_EQ(Pos(), Floor(0, 2.5f));
    done.clear();
    motion->m_callBack = [this](const script::Value& v) { done.push_back(v.AsString()); };
    EXPECT_FALSE(motion->IsMoveStop());
    Step(6, kDt);
    ExpectNear(Pos(), Floor(1.25f, 2.5f));
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(MoveMotionTest, WithoutAControllerARunStandsStillAndAChargeStillLands) {
    motion->m_characterController = nullptr;
    motion->setMotionRun(Floor(1, 0), 0, false);
    Step(10, kDt);
    ExpectNear(Pos(), Floor(0, 0));
    EXPECT_FALSE(motion->IsMoveStop());
    EXPECT_TRUE(done.empty());
    motion->Charge({0, 0, 1}, 10, 0);
    FramesToDone();
    EXPECT_EQ(Pos(), Floor(0, 1));
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(MoveMotionTest, TheTurnFacesTheTravelAndEndsAcrossZero) {
    motion->setMotionRun(Floor(-1.25f, 0), 0, false);  // west: yaw 270
    EXPECT_FALSE(motion->isTurnto);
    Step(2, kDt);
    EXPECT_NEAR(avatar->m_transform->GetEulerAngles().y, 270, 0.2f);
    EXPECT_TRUE(motion->isTurnto);

    // 359.95 and 0.05 are a tenth of a degree apart: done without a turn.
    motion->setStay();
    avatar->m_transform->SetEulerAngles({0, 359.95f, 0});
    const engine::Quaternion before = avatar->m_transform->GetRotation();
    motion->setAngleDesireY({0, 0.05f, 0});
    Step(1, kDt);
    EXPECT_TRUE(motion->isTurnto);
    EXPECT_EQ(avatar->m_transform->GetRotation(), before);
}

TEST_F(MoveMotionTest, ResetDropsTheCallbackAndACallbackMayInstallTheNext) {
    motion->setMotionRun(Floor(2.5f, 0), 0, false);
    Step(2, kDt);
    const Vector3 at = Pos();
    motion->reset();
    Step(20, kDt);
    EXPECT_EQ(Pos(), at);
    EXPECT_TRUE(done.empty());

    int second = 0;
    motion->m_callBack = [&](const script::Value&) {
        done.push_back("first");
        motion->m_callBack = [&](const script::Value&) { ++second; };
        motion->setMotionRun(Floor(0, 0), 0, false);
    };
    motion->setMotionRun(Floor(2.5f, 0), 0, false);
    FramesToDone();
    EXPECT_EQ(done, std::vector<std::string>{"first"});
    EXPECT_TRUE(static_cast<bool>(motion->m_callBack));  // the new one survived
    Step(30, kDt);
    ExpectNear(Pos(), Floor(0, 0));
    EXPECT_EQ(second, 1);
}

}  // namespace
