// The frame and time scheduler against the simulated clock.

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/SwitchableComponent.h"
#include "engine/Time.h"
#include "support/SystemState.h"
#include "system/core/log/DB.h"
#include "support/ScriptQueryDouble.h"
#include "system/core/settings/ScriptQuery.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/core/util/UtilTime.h"

namespace {

using engine::Time;

// Each test starts with a scheduler that already ticks: SetUp makes it and spends one step on its
// start. Tests then add schedules, move the simulated clock with Step, and compare what the
// recording callbacks stored in frames or times.
class TimeManagerTest : public support::SystemHarness {
protected:
    void SetUp() override {
        support::EngineHarness::SetUp();
        tm = TimeManager::EnsureInstance();
        ASSERT_NE(tm, nullptr);
        Step();  // the scheduler starts ticking from here
    }
    void TearDown() override {
        // The clock is set through a static call, so a test's fixed time would otherwise carry
        // over into the next test.
        UtilTime::SetClock(nullptr);
        support::EngineHarness::TearDown();
    }
    // A callback that records the frame (or the time) of every run.
    ScheduleCallback RecordFrame() {
        // The callback holds the fixture and appends to one shared vector, so a test that tries
        // several schedules in turn clears the vector between them.
        return [this](const script::Value&) { frames.push_back(Time::GetFrameCount()); };
    }
    ScheduleCallback RecordTime() {
        return [this](const script::Value&) { times.push_back(Time::GetRealtimeSinceStartup()); };
    }

    // Not owned here and not updated: once a test destroys the scheduler's game object, this
    // pointer must not be used.
    TimeManager* tm = nullptr;
    std::vector<int> frames;
    std::vector<float> times;
};

// Runs a callback in Update before or after the scheduler's tick.
class Probe : public engine::SwitchableComponent {
public:
    // Lower values update earlier. A test picks a value on either side of the scheduler's own
    // order to act before or after its tick.
    int order = 0;
    std::function<void()> onUpdate;
    std::function<void()> onLate;
    int GetExecutionOrder() const override { return order; }
    void Update() override {
        // Either hook may stay empty, so a probe can act in one phase only.
        if (onUpdate) onUpdate();
    }
    void LateFrame() override {
        if (onLate) onLate();
    }
};

TEST_F(TimeManagerTest, RunCountsGiveTheRunsTheyPromise) {
    struct Case {
        int runCnt;
        int expectedRuns;  // over 10 ticks
    };
    // A count of 0 acts as one run, and both negative counts mean no end: with interval 0 that is
    // one run per tick, 10 in 10 ticks.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{-1, 10}, Case{-7, 10}}) {
        frames.clear();
        // Starting at the next frame makes the first of the ten ticks count already.
        const int start = Time::GetFrameCount() + 1;
        const int id = TimeManager::ScheduleFrame(start, 0, c.runCnt, RecordFrame(), {});
        ASSERT_GT(id, 0);
        Step(10);
        EXPECT_EQ(static_cast<int>(frames.size()), c.expectedRuns) << "runCnt " << c.runCnt;
        // A finished schedule leaves the table; an endless one stays.
        EXPECT_EQ(tm->FindFrameSchedule(id) != nullptr, c.runCnt < 0) << "runCnt " << c.runCnt;
        // Needed for the endless cases, which would go on recording into the next case's count.
        // For finished ones it finds nothing, and the result is ignored.
        TimeManager::RemoveSchedule(id);
    }
}

TEST_F(TimeManagerTest, FrameEveryRunsOneIntervalAfterItsStart) {
    // Brings the count to exactly 9 however many frames the set-up took, so that the frame numbers
    // below can be written out.
    Step(9 - Time::GetFrameCount());
    ASSERT_EQ(Time::GetFrameCount(), 9);
    // Made during frame 10, after the scheduler's tick.
    auto probe = engine::GameObject::Create("probe")->AddComponent<Probe>();
    int id = 0;
    probe->onLate = [&] {
        // The hook runs in every frame; without the check for frame 10, each one would add another
        // endless schedule.
        if (Time::GetFrameCount() == 10) id = TimeManager::RunFrameEvery(3, RecordFrame(), {});
    };
    Step(10);
    // Made in frame 10 with interval 3, it first runs at 10 + 3 = 13, not in frame 10. The ten
    // steps end at frame 19, the third run.
    EXPECT_EQ(frames, (std::vector<int>{13, 16, 19}));
    EXPECT_TRUE(TimeManager::RemoveSchedule(id));
    // Frame 22 would be the next run, so three steps are just enough to show a removal that
    // failed.
    Step(3);
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(TimeManagerTest, RunAfterFrameZeroRunsInThisTickOrTheNext) {
    auto early = engine::GameObject::Create("early")->AddComponent<Probe>();
    early->order = -1000;  // before the scheduler
    auto late = engine::GameObject::Create("late")->AddComponent<Probe>();
    late->order = 1000;  // after it
    std::vector<std::string> runs;
    int madeIn = -1;
    early->onUpdate = [&] {
        // Schedules only once; later frames leave madeIn as it is.
        if (madeIn >= 0) return;
        madeIn = Time::GetFrameCount();
        TimeManager::RunAfterFrame(
            0,
            [&](const script::Value& v) {
                runs.push_back(v.AsString() + "@" + std::to_string(Time::GetFrameCount() - madeIn));
            },
            std::string("before"));
    };
    late->onUpdate = [&] {
        // Acts only in the frame where the early probe did, so the two schedules differ in nothing
        // but their side of the tick.
        if (madeIn < 0 || madeIn != Time::GetFrameCount()) return;
        TimeManager::RunAfterFrame(
            0,
            [&](const script::Value& v) {
                runs.push_back(v.AsString() + "@" + std::to_string(Time::GetFrameCount() - madeIn));
            },
            std::string("after"));
    };
    Step(3);
    // The number is the distance in frames from the making: the tick of the same frame still picks
    // up the first, while the second has missed it and waits one frame.
    EXPECT_EQ(runs, (std::vector<std::string>{"before@0", "after@1"}));
    // The probes' hooks hold this body's locals: they go before the
    // harness's last frame runs.
    engine::GameObject::DestroyImmediate(early->GetGameObject());
    engine::GameObject::DestroyImmediate(late->GetGameObject());
}

TEST_F(TimeManagerTest, StartsInThePastAreRefusedWithAWarning) {
    Step(5);
    log.Clear();
    // A refused call returns 0, which is never a valid id. Frame delays differ here from
    // RunAfterTime, which accepts a negative delay and runs.
    EXPECT_EQ(TimeManager::RunAfterFrame(-1, RecordFrame(), {}), 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "should be bigger than the current frame number"));
    // The last argument decides about a past start: false refuses it, while true, used in
    // PastOneRunSchedulesRunOnce, lets it run.
    EXPECT_EQ(TimeManager::ScheduleTime(Time::GetRealtimeSinceStartup() - 1, 0, 1, RecordTime(), {}, false), 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "should be bigger than realtimeSinceStartup"));
    Step(3);
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(times.empty());
    EXPECT_EQ(tm->scheduleId, 0);  // nothing was created
}

TEST_F(TimeManagerTest, TimeScheduleRunsOneIntervalAfterItsStartThenAfterEachRun) {
    const float now = Time::GetRealtimeSinceStartup();
    // The start itself is no run: the first comes at 5 + 2 = 7 seconds, then 9 and 11, which uses
    // up the count of 3.
    const int id = TimeManager::ScheduleTime(now + 5, 2, 3, RecordTime(), {}, false);
    ASSERT_GT(id, 0);
    // Goes well past 11 seconds, so a fourth run at 13 would be seen.
    Step(40, 0.5f);  // 20 seconds
    ASSERT_EQ(times.size(), 3u);
    EXPECT_FLOAT_EQ(times[0], now + 7);
    EXPECT_FLOAT_EQ(times[1], now + 9);
    EXPECT_FLOAT_EQ(times[2], now + 11);
    EXPECT_EQ(tm->FindTimeSchedule(id), nullptr);
}

TEST_F(TimeManagerTest, TimeEveryRunsAtOnceThenEveryIntervalUntilRemoved) {
    const float now = Time::GetRealtimeSinceStartup();
    const int id = TimeManager::RunTimeEvery(2, RecordTime(), {});
    ASSERT_EQ(times.size(), 1u);  // at once, inside the call
    EXPECT_FLOAT_EQ(times[0], now);
    // 4.5 seconds in all, which takes in the runs at 2 and 4 but not the one at 6.
    Step(9, 0.5f);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_FLOAT_EQ(times[1], now + 2);
    EXPECT_FLOAT_EQ(times[2], now + 4);
    EXPECT_TRUE(TimeManager::RemoveSchedule(id));
    Step(10, 0.5f);
    EXPECT_EQ(times.size(), 3u);
}

// A one-run schedule whose moment has passed runs exactly once.
TEST_F(TimeManagerTest, PastOneRunSchedulesRunOnce) {
    support::ScriptQueryDouble scripts([](const std::string& name, const std::vector<script::Value>&) -> script::Value {
        return name == "globalValue.GetServerTime" ? script::Value(std::string("1000")) : script::Value();
    });
    EXPECT_EQ(TimeManager::GetServerTime(), 1000);
    struct Case {
        const char* what;
        std::function<int()> schedule;
    };
    // The calls are wrapped in lambdas so that each is made after times is cleared; a run inside
    // the call itself is then counted too.
    const std::vector<Case> cases = {
        {"negative delay", [&] { return TimeManager::RunAfterTime(-2, RecordTime(), {}); }},
        {"zero delay", [&] { return TimeManager::RunAfterTime(0, RecordTime(), {}); }},
        {"past server time", [&] { return TimeManager::RunAtServerTime(990, RecordTime(), {}); }},
        {"past start, count 1", [&] { return TimeManager::ScheduleTime(0, 0, 1, RecordTime(), {}, true); }},
    };
    for (const Case& c : cases) {
        times.clear();
        const int id = c.schedule();
        EXPECT_GT(id, 0) << c.what;
        // Leaves ticks for a wrong second run to show up.
        Step(5);
        EXPECT_EQ(times.size(), 1u) << c.what;
        EXPECT_FALSE(TimeManager::RemoveSchedule(id)) << c.what;  // already done
    }
    // A past start with runs left keeps the rest: 3 runs in all.
    times.clear();
    TimeManager::ScheduleTime(0, 0, 3, RecordTime(), {}, true);
    Step(5);
    EXPECT_EQ(times.size(), 3u);
    // A future server time: once, when the server clock gets there.
    times.clear();
    const float now = Time::GetRealtimeSinceStartup();
    // The double keeps answering 1000, so the wait of 1003 - 1000 = 3 seconds has to be worked out
    // at the call and measured on the engine's clock.
    TimeManager::RunAtServerTime(1003, RecordTime(), {});
    Step(10, 0.5f);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_FLOAT_EQ(times[0], now + 3);
}

TEST_F(TimeManagerTest, ServerTimeFailuresReachTheCaller) {
    // Has to come before the double below is made, as it checks the call with nothing there to
    // answer it.
    EXPECT_THROW(TimeManager::GetServerTime(), std::runtime_error);  // no Lua state
    support::ScriptQueryDouble scripts;
    // No value, text with a trailing letter, a number above 2147483647 and a boolean: each must
    // throw instead of passing for a time.
    for (const script::Value& answer : {script::Value(), script::Value(std::string("12x")),
                                        script::Value(std::string("99999999999")), script::Value(true)}) {
        scripts.answer = [answer](const std::string&, const std::vector<script::Value>&) { return answer; };
        EXPECT_THROW(TimeManager::GetServerTime(), std::runtime_error) << answer.Describe();
        // The failure comes out of the scheduling call too, and the count after the loop shows
        // that no entry was left behind.
        EXPECT_THROW(TimeManager::RunAtServerTime(5, RecordTime(), {}), std::runtime_error);
    }
    EXPECT_EQ(tm->TimeScheduleCount(), 0u);
}

TEST_F(TimeManagerTest, RemovalInsideAPassSkipsTheRemovedAndKeepsTheRest) {
    std::vector<std::string> ran;
    // Captured by reference, because the first callback is made before the second schedule has an
    // id; it reads the value only when it runs.
    int victim = 0;
    // One start for all four makes them due in the same pass, where they run in the order they
    // were made.
    const int start = Time::GetFrameCount() + 1;
    TimeManager::ScheduleFrame(start, 0, 1,
                               [&](const script::Value&) {
                                   ran.push_back("a");
                                   EXPECT_TRUE(TimeManager::RemoveSchedule(victim));
                               },
                               {});
    victim = TimeManager::ScheduleFrame(start, 0, 1, [&](const script::Value&) { ran.push_back("b"); }, {});
    const int self = TimeManager::ScheduleFrame(start, 0, -1,
                                                [&](const script::Value&) {
                                                    ran.push_back("c");
                                                    // An endless schedule removing itself from its own callback.
                                                    TimeManager::RemoveSchedule(3);
                                                },
                                                {});
    // The callback above names its own id as the literal 3, since self has no value yet while it
    // is being initialized. This stops the test if the numbering changes.
    ASSERT_EQ(self, 3);
    TimeManager::ScheduleFrame(start, 0, 1, [&](const script::Value&) { ran.push_back("d"); }, {});
    Step(3);
    // "b" was due in this pass but removed before its turn, "c" ran once although endless, and "d"
    // shows that removals do not make the pass skip a later entry.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(tm->FrameScheduleCount(), 0u);
    EXPECT_FALSE(TimeManager::RemoveSchedule(0));
    EXPECT_FALSE(TimeManager::RemoveSchedule(-4));
    EXPECT_FALSE(TimeManager::RemoveSchedule(victim));
}

TEST_F(TimeManagerTest, SchedulesAddedDuringAPassWaitForTheNextPass) {
    std::vector<int> inner;
    const int start = Time::GetFrameCount() + 1;
    TimeManager::ScheduleFrame(start, 0, 1,
                               [&](const script::Value&) {
                                   // A start equal to the current frame is not in the past, so it
                                   // is accepted and already due; only the rule about running
                                   // passes holds it back until start + 1.
                                   TimeManager::ScheduleFrame(
                                       Time::GetFrameCount(), 0, 1,
                                       [&](const script::Value&) { inner.push_back(Time::GetFrameCount()); }, {});
                               },
                               {});
    Step(1);
    EXPECT_TRUE(inner.empty());
    Step(1);
    EXPECT_EQ(inner, (std::vector<int>{start + 1}));
}

TEST_F(TimeManagerTest, IdsCountAcrossBothTablesAndNoCallbackStillCounts) {
    const int a = TimeManager::RunAfterFrame(1, {}, {});
    const int b = TimeManager::RunAfterTime(1, {}, {});
    const int c = TimeManager::RunFrameEvery(1, RecordFrame(), {});
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    EXPECT_NE(tm->FindFrameSchedule(a), nullptr);
    EXPECT_NE(tm->FindTimeSchedule(b), nullptr);
    // Has to cover the 1-second delay of b as well as the single frame of a.
    Step(40);
    // Schedules without a callback still run out and leave.
    EXPECT_EQ(tm->FindFrameSchedule(a), nullptr);
    EXPECT_EQ(tm->FindTimeSchedule(b), nullptr);
    EXPECT_TRUE(TimeManager::RemoveSchedule(c));
    // The counter goes on from c although a, b and c have all left their tables, so an old id
    // cannot hit a newer schedule.
    EXPECT_EQ(TimeManager::RunAfterFrame(1, {}, {}), c + 1);  // never reused
}

TEST_F(TimeManagerTest, ArgsReachTheCallback) {
    std::string got;
    TimeManager::RunAfterFrame(
        1, [&](const script::Value& v) { got = v.AsString(); }, std::string("payload"));
    Step(2);
    EXPECT_EQ(got, "payload");
}

TEST_F(TimeManagerTest, NewDayRunsOneIntervalAfterTheNextMidnight) {
    // 23:00 local time, whatever the zone.
    std::tm local{};
    local.tm_year = 2026 - 1900;
    // Months count from 0, so 2 is March.
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 23;
    // Lets mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    const auto at2300 = std::chrono::system_clock::from_time_t(std::mktime(&local));
    // This clock stands still at 23:00 while Step moves engine time, so midnight is worked out
    // from it and the runs follow engine time.
    UtilTime::SetClock([at2300] { return at2300; });
    const float now = Time::GetRealtimeSinceStartup();
    const int id = TimeManager::RunAtNewDay(RecordTime(), {});
    ASSERT_GT(id, 0);
    const TimeManager::TimeSchedule* s = tm->FindTimeSchedule(id);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->startTime, now + 3600);
    EXPECT_FLOAT_EQ(s->intervalTime, 86400);
    // The first run is due at 3600 + 86400 = 90000 seconds, which is 25 hours; 24 steps of an hour
    // stop just before it.
    Step(24, 3600.0f);  // one hour short of 25 hours
    EXPECT_TRUE(times.empty());
    Step(1, 3600.0f);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_FLOAT_EQ(times[0], now + 25 * 3600);
    Step(24, 3600.0f);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_FLOAT_EQ(times[1], now + 49 * 3600);
}

TEST_F(TimeManagerTest, DestroyedSchedulerIsReplacedOnNextUse) {
    TimeManager::RunFrameEvery(1, RecordFrame(), {});
    engine::GameObject::DestroyImmediate(tm->GetGameObject());
    // Instance only looks and makes nothing; the scheduling call below is what brings in a new
    // scheduler.
    EXPECT_EQ(TimeManager::Instance(), nullptr);
    const int id = TimeManager::RunAfterFrame(1, RecordFrame(), {});
    ASSERT_NE(TimeManager::Instance(), nullptr);
    EXPECT_EQ(id, 1);  // a new scheduler with tables of its own
    Step(3);
    // One run in three ticks comes from the new schedule alone: the old endless one went with its
    // scheduler.
    EXPECT_EQ(frames.size(), 1u);
}

}  // namespace
