// The effect controller's life clock and the pool: hand-out, play orders,
// delays, the cap of shown effects, recycling and the free lists.

#include <gtest/gtest.h>

#include "system/effects/EffectsFixture.h"

using namespace effectstest;
using engine::GameObject;

namespace {

// Drives the effect manager the way a game would and reads its counters after each stage. A test
// ships a small template bundle, asks for an instance with Get, fills in its order, hands it to
// createAndPlay and moves the clock with Step. Instances then leave by running out, by Recycle, by
// deactivation or by destruction, and curShowCount, FreeCount, UseCount and WaitingCount must
// agree with that. The manager is shared state within a test, so later checks build on what
// earlier plays left in the pool.
class EffectPoolTest : public EffectsFixture {};

// A tick is 0.25 s and the end needs the clock strictly past the duration. With 0.5 the clock
// reads 0.5 after tick 2 and 0.75 on tick 3, so it ends on 3. An order duration of 1 replaces the
// template's 0.5 and ends on tick 5; an order duration of 0 leaves the template's value in force.
TEST_F(EffectPoolTest, LifeEndsWhenTheClockPassesTheDurationAndCallsBackBeforeTheReset) {
    ShipEffect("efx_a", {{"duration", 0.5}});
    struct Case {
        float orderDuration;
        bool loop;
        int endTick;  // 0: never
    };
    for (const Case& c : {Case{0, false, 3}, Case{1, false, 5}, Case{0, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "duration " << c.orderDuration << " loop " << c.loop);
        FXController* fx = Get("efx_a");
        ASSERT_TRUE(fx);
        fx->IsLoop = c.loop;
        auto order = fx->efxOrder();
        order->duration = c.orderDuration;
        order->key = "k";
        order->param = script::Value(7.0);
        int calls = 0;
        std::string keyAtCall;
        double paramAtCall = 0;
        // The callback is stored inside the order, so capturing a shared pointer to it would make
        // the order own itself and never be released.
        std::weak_ptr<EfxOrder> seen = order;
        order->callback = [&calls, &keyAtCall, &paramAtCall, seen](const script::Value& p) {
            ++calls;
            // Read during the call, the key is still "k"; the checks below find it empty
            // afterwards, which fixes the order of callback first, reset second.
            if (auto o = seen.lock()) keyAtCall = o->key;
            paramAtCall = p.AsNumber();
        };
        manager->createAndPlay(fx);
        EXPECT_EQ(manager->curShowCount, 1);
        EXPECT_EQ(fx->IsPlay(), !c.loop);
        // Stops one tick short of the expected end, where the clock equals the duration exactly; a
        // looping effect is watched for 40 ticks, or 10 s, instead.
        const int ticks = c.endTick ? c.endTick - 1 : 40;
        Step(ticks, kDt);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(manager->getEfxByKey("k"), fx);
        if (c.endTick) {
            Step(1, kDt);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(keyAtCall, "k");
            EXPECT_EQ(paramAtCall, 7.0);
            EXPECT_EQ(manager->curShowCount, 0);
            EXPECT_EQ(manager->FreeCount("efx_a"), 1);
            EXPECT_FALSE(fx->GetGameObject()->GetActiveSelf());
            EXPECT_EQ(fx->GetKey(), "");
            EXPECT_FALSE(fx->efxOrder()->callback);
            EXPECT_TRUE(fx->efxOrder()->param.IsNone());
            EXPECT_FALSE(manager->getEfxByKey("k"));
            Step(8, kDt);
            EXPECT_EQ(calls, 1);
        } else {
            fx->Recycle(true);
        }
        order.reset();
        // The same instance comes back from the pool, and goes back unplayed.
        ASSERT_EQ(Get("efx_a"), fx);
        fx->Recycle(true);
        EXPECT_EQ(manager->FreeCount("efx_a"), 1);
    }
}

// Two separate flags are at work: the force argument of Get lets a request through at the cap,
// while isForce on the order lets the play through and keeps it out of the count.
TEST_F(EffectPoolTest, TheCapCountsOnlyUnforcedPlaysAndARefusedEffectCarriesNothingOn) {
    ShipEffect("efx_a", {{"duration", 100}});
    for (int i = 0; i < manager->MaxCount; ++i) {
        FXController* fx = Get("efx_a");
        ASSERT_TRUE(fx);
        manager->createAndPlay(fx);
    }
    EXPECT_EQ(manager->curShowCount, 10);
    EXPECT_FALSE(Get("efx_a"));
    FXController* forced = Get("efx_a", true);
    ASSERT_TRUE(forced);
    forced->efxOrder()->isForce = true;
    manager->createAndPlay(forced);
    EXPECT_EQ(manager->curShowCount, 10);
    EXPECT_TRUE(forced->IsPlay());

    // An unforced order at the cap goes back unplayed, without its order.
    FXController* extra = Get("efx_a", true);
    ASSERT_TRUE(extra);
    int calls = 0;
    extra->efxOrder()->callback = [&calls](const script::Value&) { ++calls; };
    extra->efxOrder()->key = "stale";
    manager->createAndPlay(extra);
    EXPECT_FALSE(extra->IsPlay());
    EXPECT_EQ(manager->FreeCount("efx_a"), 1);
    EXPECT_EQ(manager->curShowCount, 10);
    FXController* again = Get("efx_a", true);
    ASSERT_EQ(again, extra);
    EXPECT_FALSE(again->efxOrder()->callback);
    EXPECT_EQ(again->GetKey(), "");
    EXPECT_FALSE(manager->getEfxByKey("stale"));
    // Forcing the reused instance to play gives a leftover callback a chance to fire; calls must
    // still be 0 after the tick.
    again->efxOrder()->isForce = true;
    manager->createAndPlay(again);
    Step(1, kDt);
    EXPECT_EQ(calls, 0);
}

// Several endings can hit the same play, such as deactivation followed by a recycle. Only the
// first may lower curShowCount, or the count would drift below the effects really shown and let
// too many through the cap.
TEST_F(EffectPoolTest, ACountedPlayLeavesTheCountOnceHoweverItEnds) {
    ShipEffect("efx_a", {{"duration", 100}});
    FXController* fx = Get("efx_a");
    manager->createAndPlay(fx);
    ASSERT_EQ(manager->curShowCount, 1);
    // Switched off from outside, recycled later: off the count once.
    fx->GetGameObject()->SetActive(false);
    EXPECT_EQ(manager->curShowCount, 0);
    EXPECT_TRUE(fx->isDisable);
    fx->Recycle(true);
    EXPECT_EQ(manager->curShowCount, 0);

    // Two counted plays; one destroyed, one stopped, one recycled twice.
    FXController* a = Get("efx_a");
    FXController* b = Get("efx_a");
    ASSERT_TRUE(a && b);
    manager->createAndPlay(a);
    manager->createAndPlay(b);
    ASSERT_EQ(manager->curShowCount, 2);
    GameObject::Destroy(a->GetGameObject());
    // Destruction takes effect with the frame, so the counters are read only after a step.
    Step(1, kDt);
    EXPECT_EQ(manager->curShowCount, 1);
    EXPECT_EQ(manager->UseCount(), 1);
    b->stop();
    b->Recycle(true);
    b->Recycle(true);
    EXPECT_EQ(manager->curShowCount, 0);

    // Playing again a play taken off the count does not count it again.
    FXController* c = Get("efx_a");
    manager->createAndPlay(c);
    c->GetGameObject()->SetActive(false);
    c->play();
    EXPECT_TRUE(c->IsPlay());
    EXPECT_EQ(manager->curShowCount, 0);
    c->Recycle(true);
    EXPECT_EQ(manager->curShowCount, 0);
}

TEST_F(EffectPoolTest, DelaysStartOnTheTickTheirSumReaches) {
    ShipEffect("efx_a", {{"duration", 100}});
    struct Case {
        float delay;
        int startTick;  // 0: in createAndPlay itself
    };
    for (const Case& c : {Case{0, 0}, Case{0.5f, 2}, Case{-1, 1}, Case{0.6f, 3}}) {
        SCOPED_TRACE(c.delay);
        FXController* fx = Get("efx_a");
        ASSERT_TRUE(fx);
        fx->efxOrder()->delay = c.delay;
        int calls = 0;
        fx->efxOrder()->callback = [&calls](const script::Value&) { ++calls; };
        fx->efxOrder()->name = "efx_a";
        manager->createAndPlay(fx);
        for (int t = 1; t < c.startTick; ++t) {
            Step(1, kDt);
            EXPECT_FALSE(fx->IsPlay()) << "tick " << t;
        }
        if (c.startTick) Step(1, kDt);
        EXPECT_TRUE(fx->IsPlay());
        EXPECT_TRUE(fx->GetGameObject()->GetActiveSelf());
        EXPECT_EQ(manager->WaitingCount(), 0);
        // A delayed start forgets the order's callback and name.
        EXPECT_EQ(bool(fx->efxOrder()->callback), c.startTick == 0);
        EXPECT_EQ(fx->efxOrder()->name.empty(), c.startTick != 0);
        // After an immediate start the callback is still set and refers to a local of this round,
        // so it is dropped before the instance goes back to the pool.
        fx->efxOrder()->callback = nullptr;
        fx->Recycle(true);
        EXPECT_EQ(calls, 0);
    }
}

TEST_F(EffectPoolTest, AnEffectRecycledOrDestroyedWhileWaitingNeverStarts) {
    ShipEffect("efx_a", {{"duration", 100}});
    FXController* waiting = Get("efx_a");
    waiting->efxOrder()->delay = 0.5f;
    manager->createAndPlay(waiting);
    // A waiting effect already takes a place in the count, so abandoning the wait has to give that
    // place back.
    ASSERT_EQ(manager->curShowCount, 1);
    waiting->Recycle(true);
    EXPECT_EQ(manager->WaitingCount(), 0);
    EXPECT_EQ(manager->curShowCount, 0);
    // Four ticks make 1 s, twice the delay, so a wait left behind would have started by now.
    Step(4, kDt);
    EXPECT_FALSE(waiting->IsPlay());
    EXPECT_FALSE(waiting->GetGameObject()->GetActiveSelf());
    // One user only: the second request loads a new instance.
    FXController* first = Get("efx_a");
    FXController* second = Get("efx_a");
    EXPECT_EQ(first, waiting);
    EXPECT_NE(second, waiting);

    second->efxOrder()->delay = 0.5f;
    manager->createAndPlay(second);
    ASSERT_EQ(manager->curShowCount, 1);
    GameObject::Destroy(second->GetGameObject());
    Step(3, kDt);
    EXPECT_EQ(manager->WaitingCount(), 0);
    EXPECT_EQ(manager->curShowCount, 0);
    first->Recycle(true);
}

TEST_F(EffectPoolTest, RecyclingTwiceByHandKeepsOneFreeEntry) {
    ShipEffect("efx_a", {});
    FXController* fx = Get("efx_a");
    manager->Recycle(fx, true);
    manager->Recycle(fx, true);
    EXPECT_EQ(manager->FreeCount("efx_a"), 1);
    // The first request uses up the single free entry, so the second must get another instance. A
    // duplicate entry would hand one effect to two users.
    EXPECT_EQ(Get("efx_a"), fx);
    EXPECT_NE(Get("efx_a"), fx);
}

TEST_F(EffectPoolTest, FreeingTheBufferKeepsTheCountOfShownEffectsAndClearingEmptiesAll) {
    ShipEffect("efx_a", {{"duration", 100}});
    FXController* a = Get("efx_a");
    FXController* b = Get("efx_a");
    FXController* c = Get("efx_a");
    for (FXController* fx : {a, b, c}) manager->createAndPlay(fx);
    c->Recycle(true);
    ASSERT_EQ(manager->curShowCount, 2);
    // The Ref turns false once its object is destroyed, so it can be tested after the free, where
    // a raw pointer could not.
    engine::Ref<GameObject> freed(c->GetGameObject());
    manager->freeEfxBuffer();
    Step(1, kDt);
    EXPECT_FALSE(freed);
    EXPECT_EQ(manager->FreeCount("efx_a"), 0);
    EXPECT_EQ(manager->curShowCount, 2);

    // Unlike freeing the buffer, this also takes the two effects still in use, and the count drops
    // from 2 to 0.
    manager->clearAllEfxBuff();
    Step(1, kDt);
    EXPECT_EQ(manager->UseCount(), 0);
    EXPECT_EQ(manager->FreeCount("efx_a"), 0);
    EXPECT_EQ(manager->curShowCount, 0);
}

TEST_F(EffectPoolTest, LookupsByKeyNamePositionAndScriptKeys) {
    ShipEffect("efx_a", {{"duration", 100}});
    FXController* a = Get("efx_a");
    a->efxOrder()->pos = {1.5f, 0, 2.25f};
    a->efxOrder()->key = "hit";
    manager->createAndPlay(a);
    EXPECT_EQ(manager->getEfxByKey("hit"), a);
    EXPECT_EQ(manager->getEfxByNameAndPos("efx_a", 1.5f, 2.25f), a);
    // One float step away from 1.5 already misses, so positions are compared exactly, without a
    // tolerance.
    EXPECT_FALSE(manager->getEfxByNameAndPos("efx_a", std::nextafter(1.5f, 2.0f), 2.25f));
    FXController* b = Get("efx_a");
    manager->AddToFastDic("x", a);
    // A second add under a key already taken leaves the first entry in place.
    manager->AddToFastDic("x", b);
    EXPECT_EQ(manager->getGoEfxByFastDic("x"), a->GetGameObject());
    manager->RemoveFromFastDic("x");
    EXPECT_FALSE(manager->getGoEfxByFastDic("x"));
}

TEST_F(EffectPoolTest, MissingAndUnsafeTemplatesGiveNone) {
    EXPECT_FALSE(Get("efx_nothere"));
    EXPECT_EQ(log.Count("CEfxManager efx no find: "), 1);
    // The template exists under its plain name, so the refusal below comes from the path in the
    // request and not from a missing bundle.
    ShipEffect("efx_a", {});
    EXPECT_FALSE(Get("../efx_a"));
    EXPECT_EQ(manager->UseCount(), 0);
}

TEST_F(EffectPoolTest, PreloadFillsTheFreeListWithAtLeastOneCopy) {
    ShipEffect("efx_a", {});
    for (int count : {0, 1, 3}) {
        // Empties the pool between rounds so that counts do not add up; a count of 0 still gives
        // one copy, and 3 gives three.
        manager->clearAllEfxBuff();
        manager->preLoadEfx("efx_a", count, false, false);
        EXPECT_EQ(manager->FreeCount("efx_a"), std::max(1, count)) << count;
    }
    FXController* a = Get("efx_a");
    FXController* b = Get("efx_a");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetGameObject()->GetName(), a->GetGameObject()->GetName());
}

}  // namespace
