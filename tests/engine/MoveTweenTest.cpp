// The move-to tween on a simulated clock (binary-fraction frame times, so
// arrival frames are exact), and curves read from documents.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AnimationCurve.h"
#include "engine/GameObject.h"
#include "engine/MoveTween.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "support/EngineHarness.h"

using namespace engine;
using nlohmann::json;

namespace {

class MoveTweenTest : public support::EngineHarness {};

// A quarter second per frame. Halved by a time scale of 0.5 it is 0.125 s, still exact in binary.
constexpr float kDt = 0.25f;

TEST_F(MoveTweenTest, LineArrivesAtDistanceOverSpeedOnScaledTime) {
    for (float scale : {1.0f, 0.5f}) {
        Time::SetTimeScale(scale);
        Ref<GameObject> go = GameObject::Create("flyer");
        int updates = 0, completes = 0;
        MoveTweenSettings s;
        s.position = {4, 0, 0};
        s.speed = 2;  // 2 seconds of scaled time
        s.onUpdate = [&](MoveTweenSettings&) { ++updates; };
        s.onComplete = [&] { ++completes; };
        MoveTween::Begin(*go, s);
        // 2 seconds take 2 / 0.25 = 8 frames at normal speed and 2 / 0.125 = 16 at half speed.
        const int frames = static_cast<int>(2 / (kDt * scale));
        Step(frames - 1, kDt);
        EXPECT_EQ(completes, 0) << scale;
        // One frame short of the target, by speed times the scaled frame time: x is 3.5 at normal
        // speed and 3.75 at half.
        EXPECT_FLOAT_EQ(go->GetTransform()->GetPosition().x, 4.0f - 2 * kDt * scale) << scale;
        Step(1, kDt);
        EXPECT_EQ(completes, 1) << scale;
        // The arrival frame reports an update as well as the completion.
        EXPECT_EQ(updates, frames) << scale;
        EXPECT_EQ(go->GetTransform()->GetPosition(), Vector3(4, 0, 0));
        Step(2, kDt);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(MoveTween::CountOn(*go), 0);
        GameObject::DestroyImmediate(go.get());
    }
}

TEST_F(MoveTweenTest, PathWaitsItsDelayAndFollowsThePoints) {
    Ref<GameObject> go = GameObject::Create("flyer");
    int completes = 0;
    MoveTweenSettings s;
    s.position = {0, 0, 4};
    // 4 units at speed 4 take 1 second, so with the delay the tween arrives after 1.5 s, on the
    // sixth frame.
    s.path = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}};  // evenly spaced: length 4
    s.speed = 4;
    s.delay = 0.5f;
    s.lookTarget = s.position;
    s.onComplete = [&] { ++completes; };
    MoveTween::Begin(*go, s);
    Step(2, kDt);  // the delay
    EXPECT_EQ(go->GetTransform()->GetPosition(), Vector3(0, 0, 0));
    // The first moving frame covers 4 * 0.25 = 1 unit; the delay leaves no offset behind.
    Step(1, kDt);
    EXPECT_FLOAT_EQ(go->GetTransform()->GetPosition().z, 1.0f);
    EXPECT_NEAR(go->GetTransform()->GetForward().z, 1.0f, 1e-5f);  // faces the target
    Step(2, kDt);
    EXPECT_EQ(completes, 0);
    Step(1, kDt);  // 0.5 + 1 second
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(go->GetTransform()->GetPosition(), Vector3(0, 0, 4));

    // A bent path passes through its middle point.
    const std::vector<Vector3> bent = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    EXPECT_EQ(MoveTween::PathPoint(bent, 0.5f), Vector3(1, 2, 0));
    // The two straight chords are each sqrt(5) long, and a curve through the same points can't be
    // shorter than their sum. The small margin allows for rounding.
    EXPECT_GT(MoveTween::PathLength(bent), 2 * std::sqrt(5.0f) - 1e-3f);
    GameObject::DestroyImmediate(go.get());
}

TEST_F(MoveTweenTest, AReactionMayStopAllAndRestartWithChangedSettings) {
    Ref<GameObject> go = GameObject::Create("flyer");
    int oldCompletes = 0, newCompletes = 0, updates = 0;
    MoveTweenSettings s;
    s.position = {8, 0, 0};
    s.speed = 4;
    s.onComplete = [&] { ++oldCompletes; };
    s.onUpdate = [&](MoveTweenSettings& own) {
        if (++updates != 2) return;
        // Copied before StopAll, so the new tween does not depend on the settings of the one being
        // stopped.
        MoveTweenSettings next = own;  // the tween's own settings, changed
        next.position = {1, 0, 0};
        next.onUpdate = nullptr;
        next.onComplete = [&] { ++newCompletes; };
        MoveTween::StopAll(*go);
        MoveTween::Begin(*go, next);
    };
    MoveTween::Begin(*go, s);
    Step(2, kDt);
    // Two frames at 1 unit each reach x = 2. The restart happens inside the second one and moves
    // nothing more in it; the count shows the old tween gone and only the new one left.
    EXPECT_EQ(go->GetTransform()->GetPosition(), Vector3(2, 0, 0));
    EXPECT_EQ(MoveTween::CountOn(*go), 1);
    Step(1, kDt);  // 1 unit back at speed 4
    EXPECT_EQ(go->GetTransform()->GetPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(newCompletes, 1);
    // 5 seconds, far longer than the old tween's 2, so a completion that survived StopAll would
    // show.
    Step(20, kDt);
    EXPECT_EQ(oldCompletes, 0);
    EXPECT_EQ(newCompletes, 1);

    // Stopping from outside: no reaction after it.
    s.onUpdate = nullptr;
    // Starts at x = 1 with 7 units to go, 7 frames at this speed. It is stopped after one, and the
    // 20 frames that follow would have finished it.
    MoveTween::Begin(*go, s);
    Step(1, kDt);
    MoveTween::StopAll(*go);
    Step(20, kDt);
    EXPECT_EQ(oldCompletes, 0);
    EXPECT_EQ(MoveTween::CountOn(*go), 0);
    GameObject::DestroyImmediate(go.get());
}

TEST_F(MoveTweenTest, CurvesFromDocuments) {
    AnimationCurve c;
    ASSERT_TRUE(AnimationCurve::FromJson(json::parse("[[0, 0], [1, 1]]"), c));
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.15625f);  // flat tangents: smoothstep
    ASSERT_TRUE(AnimationCurve::FromJson(
        json::parse(R"([{"time": 1, "value": 1, "inTangent": 1}, {"time": 0, "value": 0, "outTangent": 1}])"), c));
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.25f);  // sorted by time, linear
    EXPECT_FLOAT_EQ(c.Evaluate(2), 1);
    EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 1, 1).Evaluate(0.7f), 1);
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 0, 1, 1).Evaluate(0.3f), 0.3f);

    // In turn: not an array, too few numbers, too many, text for a value, two keys at one time, an
    // element that is no key, and a key without a value. A refused document must leave the target
    // curve as it was.
    for (const char* bad :
         {"{}", "[[0]]", "[[0, 1, 2]]", "[[0, \"1\"]]", "[[0, 0], [0, 1]]", "[7]", R"([{"time": 0}])"}) {
        AnimationCurve keep = AnimationCurve::Constant(0, 1, 3);
        EXPECT_FALSE(AnimationCurve::FromJson(json::parse(bad), keep)) << bad;
        EXPECT_FLOAT_EQ(keep.Evaluate(0.5f), 3) << bad;
    }
    json many = json::array();
    // The <= makes one key more than the limit.
    for (int i = 0; i <= AnimationCurve::kMaxDocumentKeys; ++i) many.push_back({i, 0});
    EXPECT_FALSE(AnimationCurve::FromJson(many, c));
}

// The segment between two keys, whatever edits led to it, against the
// Hermite form written out by Python: keys (0.5, 1, -, 3) and (2.5, -1, 0.5, -).
TEST_F(MoveTweenTest, TwoKeyCurvesEvaluateTheSameAfterEveryEdit) {
    // For x = 1.5, halfway, the terms are 0.5 + 0.75 - 0.5 - 0.125 = 0.625.
    FILE* p = popen(
        "python3 -c \"\n"
        "a,b=(0.5,1.0,3.0),(2.5,-1.0,0.5)\n"
        "for x in (0.75,1.5,2.25):\n"
        "  d=b[0]-a[0]; t=(x-a[0])/d\n"
        "  print(repr((2*t**3-3*t**2+1)*a[1]+(t**3-2*t**2+t)*d*a[2]+(-2*t**3+3*t**2)*b[1]+(t**3-t**2)*d*b[2]))\"",
        "r");
    ASSERT_TRUE(p);
    std::vector<double> want;
    double v = 0;
    while (fscanf(p, "%lf", &v) == 1) want.push_back(v);
    pclose(p);
    // Also fails when python3 can't run: popen still succeeds then, but there are no numbers to
    // read.
    ASSERT_EQ(want.size(), 3u);
    const engine::Keyframe a(0.5f, 1, 0, 3), b(2.5f, -1, 0.5f, 0), extra(1.5f, 9);  // extra sits between
    AnimationCurve built({a, b});
    AnimationCurve removed({a, extra, b});
    // Keys are kept sorted by time, so index 1 is the extra key in the middle.
    removed.RemoveKey(1);
    AnimationCurve moved({a, Keyframe(3, 7)});
    EXPECT_EQ(moved.MoveKey(1, b), 1);
    // Given out of order on purpose: after sorting, index 1 is extra. Moving it to a's time
    // clashes, which removes it and leaves a and b.
    AnimationCurve clashed({a, b, extra});
    EXPECT_EQ(clashed.MoveKey(1, a), -1);  // refused: the key is gone, two stay
    for (const AnimationCurve* c : {&built, &removed, &moved, &clashed}) {
        ASSERT_EQ(c->length(), 2);
        for (size_t i = 0; i < want.size(); ++i) {
            const float x = std::array<float, 3>{0.75f, 1.5f, 2.25f}[i];
            EXPECT_NEAR(c->Evaluate(x), want[i], 1e-5) << x;
        }
        // Outside the keys the curve holds its end values instead of following the tangents.
        EXPECT_EQ(c->Evaluate(0), 1);
        EXPECT_EQ(c->Evaluate(3), -1);
    }
    AnimationCurve one({a});
    EXPECT_EQ(one.Evaluate(9), 1);
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
}

}  // namespace
