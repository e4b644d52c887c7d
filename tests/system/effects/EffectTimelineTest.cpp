// The timed parts of an effect: the wait, the start action, the animated
// phase and its end or loop, on scaled time; the members whose timing or
// side effects matter (set-active lists, the time-scale driver).

#include <gtest/gtest.h>

#include "engine/LayerNames.h"
#include "engine/Time.h"
#include "system/effects/EffectsFixture.h"
#include "system/effects/Efx_SetActive.h"
#include "system/effects/Efx_TimeScale.h"
#include "system/effects/Efx_TramsScale.h"

using namespace effectstest;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

class EffectTimelineTest : public EffectsFixture {
protected:
    Ref<GameObject> Object(const std::string& name) {
        Ref<GameObject> go = GameObject::Create(name);
        objects.push_back(go);
        return go;
    }
    void TearDown() override {
        for (auto& go : objects) GameObject::DestroyImmediate(go.get());
        objects.clear();
        engine::Time::SetTimeScale(1);
        EffectsFixture::TearDown();
    }
    std::vector<Ref<GameObject>> objects;
};

// Scale x after each tick, for a scale tween 0 -> 1 with delay 0.25 and
// duration 0.5 (ticks of 0.25 s of scaled time).
TEST_F(EffectTimelineTest, WaitStartAnimateThenEndLoopOrStay) {
    struct Case {
        int32_t mode;
        float timeScale;
        std::vector<float> xs;  // -1: object inactive
    };
    const std::vector<Case> cases = {
        // tick 1: waited 0.25, not past the delay; 2: start (from); 3-4: animate; 5: end.
        {BaseEffect::Once, 1, {9, 0, 0.5f, 1, -1, -1}},
        // ends, then plays again: the wait comes back each cycle.
        {BaseEffect::Loop, 1, {9, 0, 0.5f, 1, 1, 1, 0, 0.5f, 1}},
        // any other mode stays in its play phase.
        {2, 1, {9, 0, 0.5f, 1, 1, 1}},
        // half the time scale: every step takes two ticks.
        {BaseEffect::Once, 0.5f, {9, 9, 0, 0.25f, 0.5f, 0.75f, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " scale " << c.timeScale);
        engine::Time::SetTimeScale(c.timeScale);
        Ref<GameObject> go = Object("part");
        go->GetTransform()->SetLocalScale({9, 9, 9});
        Ref<Efx_TramsScale> s = go->AddComponent<Efx_TramsScale>();
        s->modeType = c.mode;
        s->delay = 0.25f;
        s->duration = 0.5f;
        s->from = {0, 0, 0};
        s->to = {1, 1, 1};
        s->play();
        for (size_t t = 0; t < c.xs.size(); ++t) {
            Step(1, kDt);
            if (c.xs[t] < 0)
                EXPECT_FALSE(go->GetActiveSelf()) << "tick " << t + 1;
            else
                EXPECT_FLOAT_EQ(go->GetTransform()->GetLocalScale().x, c.xs[t]) << "tick " << t + 1;
        }
    }
}

TEST_F(EffectTimelineTest, ZeroDurationNeverAnimatesAndAnUnplayedPartStartsOnceThenIdles) {
    Ref<GameObject> go = Object("part");
    Ref<Efx_TramsScale> s = go->AddComponent<Efx_TramsScale>();
    s->duration = 0;
    s->DisableOnFinish = false;
    s->from = {2, 2, 2};
    s->to = {5, 5, 5};
    // Never played: the start action fires after the (zero) delay all the same.
    Step(1, kDt);
    EXPECT_EQ(go->GetTransform()->GetLocalScale(), Vector3(2, 2, 2));
    go->GetTransform()->SetLocalScale({3, 3, 3});
    Step(3, kDt);
    EXPECT_EQ(go->GetTransform()->GetLocalScale(), Vector3(3, 3, 3));
    s->play();
    Step(1, kDt);  // start
    Step(1, kDt);  // 0.25 > 0: ends without an update
    EXPECT_EQ(go->GetTransform()->GetLocalScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(s->m_bIsPlay);
    EXPECT_TRUE(go->GetActiveSelf());
}

TEST_F(EffectTimelineTest, SetActiveShowsItemsAfterTheirTimesUntilItsLifeTime) {
    Ref<GameObject> go = Object("part");
    Ref<GameObject> early = Object("early"), late = Object("late");
    Ref<Efx_SetActive> s = go->AddComponent<Efx_SetActive>();
    s->agoSet = {{early, -1}, {late, 0.3f}};
    s->duration = 10;
    s->lifeTime = 0.75f;
    s->IsDisableWhileDone = true;
    Step(1, kDt);  // starts: lists hidden
    s->play();
    EXPECT_FALSE(early->GetActiveSelf());
    Step(1, kDt);  // start action
    EXPECT_FALSE(early->GetActiveSelf());
    Step(1, kDt);  // first update, clock 0: below 0 shows
    EXPECT_TRUE(early->GetActiveSelf());
    EXPECT_FALSE(late->GetActiveSelf());
    Step(2, kDt);  // clock 0.25 then 0.5 > 0.3
    EXPECT_TRUE(late->GetActiveSelf());
    Step(1, kDt);  // clock 0.75 >= lifeTime: done, its object goes
    EXPECT_FALSE(go->GetActiveSelf());
    EXPECT_FALSE(s->m_bIsPlay);
    // Hidden again when it goes inactive.
    EXPECT_FALSE(early->GetActiveSelf());
}

TEST_F(EffectTimelineTest, TimeScaleDriverGivesTheScaleBackAndAZeroCurveCannotFreezeIt) {
    for (bool disableMidway : {false, true}) {
        SCOPED_TRACE(disableMidway);
        engine::Time::SetTimeScale(0.75f);
        Ref<GameObject> go = Object("slowmo");
        Ref<Efx_TimeScale> s = go->AddComponent<Efx_TimeScale>();
        s->scaleCure = engine::AnimationCurve::Constant(0, 1, 0);
        s->duration = 1;
        s->DisableOnFinish = false;
        s->play();
        Step(2, kDt);
        EXPECT_FLOAT_EQ(engine::Time::GetTimeScale(), 0);
        if (disableMidway) {
            go->SetActive(false);
        } else {
            Step(4, kDt);  // one second of real time: the end
        }
        EXPECT_FLOAT_EQ(engine::Time::GetTimeScale(), 0.75f);
        Step(2, kDt);
        EXPECT_FLOAT_EQ(engine::Time::GetTimeScale(), 0.75f);
    }
}

TEST_F(EffectTimelineTest, TheControllerPlaysItsPartsOnItsLayerAndInitKeepsTheRootAlive) {
    ShipEffect("efx_parts", {{"duration", 100}},
               json::array({{{"name", "child"},
                             {"components",
                              {{{"type", "Efx_TramsScale"},
                                {"fields", {{"duration", 0.25}, {"from", {0, 0, 0}}, {"to", {1, 1, 1}}}}}}}}}));
    FXController* fx = Get("efx_parts");
    ASSERT_TRUE(fx);
    ASSERT_EQ(fx->childrenEfxSet.size(), 1u);
    fx->efxOrder()->layer = EffectLayers::kAvatarUI;
    manager->createAndPlay(fx);
    GameObject* child = fx->childrenEfxSet[0]->GetGameObject();
    EXPECT_EQ(child->GetLayer(), engine::LayerNames::NameToLayer(EffectLayers::kAvatarUI));
    EXPECT_EQ(fx->childrenEfxSet[0]->layer, EffectLayers::kAvatarUI);
    Step(3, kDt);  // a child part keeps its own end: it goes, the root stays
    EXPECT_FALSE(child->GetActiveSelf());
    EXPECT_TRUE(fx->GetGameObject()->GetActiveSelf());
    // Replaying from the pool shows the child again.
    fx->Recycle(true);
    FXController* again = Get("efx_parts");
    ASSERT_EQ(again, fx);
    manager->createAndPlay(again);
    EXPECT_TRUE(child->GetActiveSelf());
    again->Recycle(true);
}

}  // namespace
