// Flights: arrival at distance over speed (after the start delay on curves),
// chained children at flight times and on arrival, the same on a second
// flight of a pooled effect, homing re-aims, and children that cannot be had.

#include <gtest/gtest.h>

#include <cmath>

#include "system/effects/CEffectMove.h"
#include "system/effects/EffectsFixture.h"
#include "system/world/CAvatar.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CSceneManager.h"

using namespace effectstest;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;

namespace {

class EffectFlightTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        ShipEffect("efx_child", {{"duration", 100}});
    }
    void ShipFlyer(const std::string& name, json children) {
        Ship(name, {{"components",
                     {{{"type", "FXControllerData"}, {"fields", {{"duration", 100}}}},
                      {{"type", "CEffectMove"}, {"fields", {{"listEffect", children}}}}}}});
    }
    FXController* Fly(const std::string& name, Vector3 end, float speed, int32_t path, float delay = 0,
                      uint32_t target = 0) {
        FXController* fx = Get(name, true);
        if (!fx) return nullptr;
        auto move = std::make_shared<EffectMoveData>();
        move->startPos = {0, end.y, 0};
        move->endPos = end;
        move->speed = speed;
        move->path = path;
        move->delay = delay;
        move->targetUid = target;
        move->posType = 1;
        fx->efxOrder()->moveParam = move;
        fx->efxOrder()->isForce = true;
        manager->createAndPlay(fx);
        return fx;
    }
    int Children() const {
        int n = 0;
        for (FXController* fx : manager->UseList()) n += fx->GetGameObject()->GetName() == "efx_child";
        return n;
    }
};

TEST_F(EffectFlightTest, ALineArrivesAtDistanceOverSpeedAndSpawnsItsChildrenTheSameEachFlight) {
    ShipFlyer("efx_fly", json::array({{{"triggeredType", 0}, {"skillName", "efx_child"}, {"time", 0.5}},
                                      {{"triggeredType", 1}, {"skillName", "efx_child"}}}));
    for (int flight = 0; flight < 2; ++flight) {
        SCOPED_TRACE(flight);
        const int before = Children();
        FXController* fx = Fly("efx_fly", {4, 0, 0}, 2, EffectMoveData::PATH_LINE);
        ASSERT_TRUE(fx);
        Step(1, kDt);
        EXPECT_EQ(Children(), before);
        Step(1, kDt);  // flight clock 0.5
        EXPECT_EQ(Children(), before + 1);
        Step(5, kDt);
        EXPECT_FLOAT_EQ(fx->GetTransform()->GetPosition().x, 3.5f);
        EXPECT_EQ(manager->FreeCount("efx_fly"), 0);
        Step(1, kDt);  // 2 seconds: arrival recycles it and spawns the last child
        EXPECT_EQ(fx->GetTransform()->GetPosition(), Vector3(4, 0, 0));
        EXPECT_EQ(manager->FreeCount("efx_fly"), 1);
        EXPECT_EQ(Children(), before + 2);
        // The order went with the recycle: nothing flies without a new one.
        EXPECT_FALSE(fx->efxOrder()->moveParam);
    }
}

TEST_F(EffectFlightTest, ACurveWaitsItsDelayThenArrives) {
    ShipFlyer("efx_arc", json::array());
    // Middle point 0.3 of the way along the flyer's forward axis: a way of length 4.
    FXController* fx = Fly("efx_arc", {0, 0, 4}, 3, EffectMoveData::PATH_CURVE, 0.5f);
    ASSERT_TRUE(fx);
    engine::Ref<CEffectMove> move = fx->GetGameObject()->GetComponent<CEffectMove>();
    EXPECT_EQ(move->topPos, Vector3(0, 0, 1.2f));
    Step(2, kDt);
    EXPECT_EQ(fx->GetTransform()->GetPosition(), Vector3(0, 0, 0));
    Step(5, kDt);  // 1.75 s < 0.5 + 4 / 3
    EXPECT_EQ(manager->FreeCount("efx_arc"), 0);
    Step(1, kDt);
    EXPECT_EQ(manager->FreeCount("efx_arc"), 1);
    EXPECT_EQ(fx->GetTransform()->GetPosition(), Vector3(0, 0, 4));
}

TEST_F(EffectFlightTest, HomingReAimsOnlyPastTheThresholdAndACurveDoesNotWaitAgain) {
    ShipFlyer("efx_fly", json::array());
    CAvatarManager* avatars = CAvatarManager::getInstance();
    ASSERT_TRUE(avatars);
    Ref<GameObject> body = GameObject::Create("ava");
    Ref<CAvatar> ava = body->AddComponent<CAvatar>();
    ASSERT_TRUE(avatars->RegisterAvatar(77, 1, ava.get()));

    // Homing aims at the ground under the target.
    const float y = CSceneManager::getFloorY(0, 0);
    // A line: moving exactly the threshold away keeps the end point.
    body->GetTransform()->SetPosition({4, y, 0});
    FXController* fx = Fly("efx_fly", {4, y, 0}, 2, EffectMoveData::PATH_LINE, 0, 77);
    ASSERT_TRUE(fx);
    Step(2, kDt);
    body->GetTransform()->SetPosition({4, y, 0.5f});
    Step(7, kDt);
    EXPECT_EQ(fx->GetTransform()->GetPosition(), Vector3(4, y, 0));
    EXPECT_EQ(manager->FreeCount("efx_fly"), 1);

    // A curve with a start wait: the target jumps once the flight moves.
    body->GetTransform()->SetPosition({0, y, 4});
    fx = Fly("efx_fly", {0, y, 4}, 4, EffectMoveData::PATH_CURVE, 0.5f, 77);
    ASSERT_TRUE(fx);
    Step(3, kDt);  // past the wait, moving
    const Vector3 goal(3, y, 4);
    body->GetTransform()->SetPosition(goal);
    Step(1, kDt);  // this step re-aims from where the flyer is
    const Vector3 from = fx->GetTransform()->GetPosition();
    const int ticks = static_cast<int>(std::ceil(Vector3::Distance(from, goal) / 4 / kDt));
    Step(ticks, kDt);
    EXPECT_EQ(fx->GetTransform()->GetPosition(), goal);
    EXPECT_EQ(manager->FreeCount("efx_fly"), 1);
    GameObject::DestroyImmediate(body.get());
}

TEST_F(EffectFlightTest, AChildThatIsNotThereIsReportedOnceAFlight) {
    ShipFlyer("efx_fly", json::array({{{"triggeredType", 0}, {"skillName", "efx_nothere"}, {"time", 0}}}));
    FXController* fx = Fly("efx_fly", {8, 0, 0}, 1, EffectMoveData::PATH_LINE);
    ASSERT_TRUE(fx);
    Step(6, kDt);
    EXPECT_EQ(log.Count("CEfxManager efx no find: "), 1);
    fx->Recycle(true);
}

}  // namespace
