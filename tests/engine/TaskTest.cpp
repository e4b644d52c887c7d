/*
 * Checks on which frame a coroutine task resumes after each kind of wait, and when its frame is
 * destroyed. Tasks run at once up to their first wait; after that Step drives them, and they
 * report frame numbers, ticks or trace lines through pointers into the test's locals. Those locals
 * must outlive the task, so a task that would outlast its test is stopped first. Teardown is
 * observed through FrameGuard and through the engine's task count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/SwitchableComponent.h"
#include "engine/Time.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

// Needs no behaviour of its own: it only gives tasks a component to belong to.
class Host : public SwitchableComponent {};

// Sets a flag when the coroutine frame is destroyed.
struct FrameGuard {
    // Written during destruction, so the flag must outlive the coroutine frame.
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// Records the frame count at each resumption.
Task FrameLog(std::vector<int>* frames) {
    frames->push_back(Time::GetFrameCount());
    co_await NextFrame{};
    frames->push_back(Time::GetFrameCount());
    co_await NextFrame{};
    frames->push_back(Time::GetFrameCount());
}

// Leaves resumedAt alone until the wait is over, so a caller that presets -1 can tell a task still
// waiting from one that has resumed.
Task WaitSeconds(float s, int* resumedAt, bool realTime) {
    if (realTime)
        co_await RealSeconds{s};
    else
        co_await Seconds{s};
    *resumedAt = Time::GetFrameCount();
}

// Never finishes by itself, so a set flag proves that something stopped the task. The guard exists
// only once the body has started to run.
Task Forever(bool* destroyed, int* ticks) {
    FrameGuard g{destroyed};
    for (;;) {
        co_await NextFrame{};
        ++*ticks;
    }
}

// A wait condition that the test completes by hand, by setting done.
class FlagPending : public Pending {
public:
    bool done = false;
    bool IsDone() const override { return done; }
};

class TaskTest : public support::EngineHarness {
protected:
    Ref<Host> MakeHost() { return GameObject::Create("host")->AddComponent<Host>(); }
};

}  // namespace

TEST_F(TaskTest, NextFrameResumesOncePerFrameFromTheNextFrameOn) {
    Ref<Host> h = MakeHost();
    std::vector<int> frames;
    Step(2);
    h->StartTask(FrameLog(&frames));  // between frames: runs at once to the first wait
    EXPECT_EQ(frames, (std::vector<int>{2}));
    Step(3);
    // The task resumes in frames 3 and 4 and then ends, so frame 5 adds nothing.
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 4}));
}

TEST_F(TaskTest, SecondsAndRealSecondsResumeOnTheExactFrame) {
    Ref<Host> h = MakeHost();
    int scaled = -1, real = -1;
    h->StartTask(WaitSeconds(1.0f, &scaled, false));
    h->StartTask(WaitSeconds(1.0f, &real, true));
    Time::SetTimeScale(0.5f);
    // Steps of 0.25 and a scale of 0.5 are exact in binary, so the sums reach 1.0 without rounding
    // and the exact frame can be tested.
    Step(4, 0.25f);  // 1.0 s real, 0.5 s scaled
    EXPECT_EQ(real, 4);
    EXPECT_EQ(scaled, -1);
    // Seven frames make 0.875 scaled seconds, still short of 1.
    Step(3, 0.25f);
    EXPECT_EQ(scaled, -1);
    Step(1, 0.25f);  // scaled time reaches 1.0 in frame 8
    EXPECT_EQ(scaled, 8);
}

TEST_F(TaskTest, SecondsZeroStillWaitsOneFrame) {
    Ref<Host> h = MakeHost();
    int at = -1;
    h->StartTask(WaitSeconds(0.0f, &at, false));
    EXPECT_EQ(at, -1);
    Step();
    EXPECT_EQ(at, 1);
}

TEST_F(TaskTest, EndOfFrameResumesAfterTheRenderPassOfTheSameFrame) {
    struct Starter : SwitchableComponent {
        std::vector<std::string>* trace = nullptr;
        void Update() override {
            if (Time::GetFrameCount() != 2) return;
            // The lambda captures nothing and takes the pointer as a parameter. Parameters are
            // copied into the coroutine frame, but captures would stay in the temporary lambda,
            // which is gone after this statement while the task still runs.
            StartTask([](std::vector<std::string>* t) -> Task {
                t->push_back("before");
                co_await EndOfFrame{};
                t->push_back("eof" + std::to_string(Time::GetFrameCount()));
                co_await EndOfFrame{};
                t->push_back("eof" + std::to_string(Time::GetFrameCount()));
            }(trace));
        }
        void OnImmediateGui() override {
            if (Time::GetFrameCount() <= 3) trace->push_back("gui" + std::to_string(Time::GetFrameCount()));
        }
    };
    std::vector<std::string> trace;
    Ref<Starter> s = GameObject::Create("s")->AddComponent<Starter>();
    // Must be set before the first Step, because the GUI callback uses it in frame 1.
    s->trace = &trace;
    Step(3);
    // "gui2" comes before "eof2" because the wait ends after rendering. The second wait, begun at
    // the end of frame 2, lasts until the end of frame 3.
    EXPECT_EQ(trace, (std::vector<std::string>{"gui1", "before", "gui2", "eof2", "gui3", "eof3"}));
}

TEST_F(TaskTest, TaskEndsWithItsHostComponentOrObject) {
    bool destroyedA = false, destroyedB = false;
    int ticksA = 0, ticksB = 0;
    Ref<Host> a = MakeHost();
    Ref<Host> b = MakeHost();
    a->StartTask(Forever(&destroyedA, &ticksA));
    b->StartTask(Forever(&destroyedB, &ticksB));
    Step(2);
    EXPECT_EQ(ticksA, 2);
    GameObject::DestroyImmediate(a);  // the component
    EXPECT_TRUE(destroyedA);
    // Destruction is deferred, so the task still ticks in the coming frame: ticksB reaches 3 while
    // ticksA stays at 2.
    GameObject::Destroy(b->GetGameObject());  // the object, at the end of the frame
    Step();
    EXPECT_TRUE(destroyedB);
    EXPECT_EQ(ticksA, 2);
    EXPECT_EQ(ticksB, 3);
    Step(2);
    EXPECT_EQ(ticksB, 3);
    EXPECT_EQ(GetEngine().Tasks().Count(), 0u);
}

TEST_F(TaskTest, StopAllTasksAndStopThroughTheHandle) {
    Ref<Host> h = MakeHost();
    bool d1 = false, d2 = false, d3 = false;
    int t1 = 0, t2 = 0, t3 = 0;
    TaskHandle one = h->StartTask(Forever(&d1, &t1));
    h->StartTask(Forever(&d2, &t2));
    // Started on the engine and not on a component, so stopping h's tasks does not touch it; only
    // the reset ends it.
    TaskHandle global = GetEngine().StartTask(Forever(&d3, &t3));
    Step();
    EXPECT_TRUE(one.IsRunning());
    one.Stop();
    EXPECT_TRUE(d1);
    EXPECT_FALSE(one.IsRunning());
    h->StopAllTasks();
    EXPECT_TRUE(d2);
    EXPECT_FALSE(d3);  // not hosted by h
    Step();
    EXPECT_EQ(t3, 2);
    Engine::Reset();
    EXPECT_TRUE(d3);
}

TEST_F(TaskTest, ATaskMayDestroyItsOwnHostWhileRunning) {
    Ref<Host> h = MakeHost();
    bool destroyed = false;
    bool afterDestroy = false;
    h->StartTask([](Host* self, bool* d, bool* after) -> Task {
        FrameGuard g{d};
        co_await NextFrame{};
        GameObject::DestroyImmediate(self->GetGameObject());
        *after = true;  // still runs: the frame ends at its next wait
        co_await NextFrame{};
        ADD_FAILURE() << "resumed after its host was destroyed";
    }(h.get(), &destroyed, &afterDestroy));
    Step();
    EXPECT_TRUE(afterDestroy);
    // The frame is already destroyed within the same Step, at the first wait after its host went
    // away.
    EXPECT_TRUE(destroyed);
    Step(2);
    EXPECT_EQ(GetEngine().Tasks().Count(), 0u);
}

TEST_F(TaskTest, ExceptionInATaskIsLoggedAndEndsOnlyThatTask) {
    Ref<Host> h = MakeHost();
    bool d = false;
    int ticks = 0;
    h->StartTask(Forever(&d, &ticks));
    h->StartTask([]() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("task failed");
    }());
    // The throw happens in frame 1. The second frame shows that the other task still ticks
    // afterwards.
    Step(2);
    EXPECT_TRUE(log.Contains(LogType::Exception, "task failed"));
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(GetEngine().Tasks().Count(), 1u);
    h->StopAllTasks();  // the survivor points at this test's locals
    EXPECT_TRUE(d);
}

TEST_F(TaskTest, WaitUntilAndUntilPollAtStepFive) {
    Ref<Host> h = MakeHost();
    bool flag = false;
    auto pending = std::make_shared<FlagPending>();
    int predAt = -1, pendAt = -1;
    h->StartTask([](bool* f, int* at) -> Task {
        co_await WaitUntil{[f] { return *f; }};
        *at = Time::GetFrameCount();
    }(&flag, &predAt));
    // The shared pointer is taken by value, so the task holds its own share of the pending object
    // while it waits.
    h->StartTask([](std::shared_ptr<FlagPending> p, int* at) -> Task {
        co_await Until{p};
        *at = Time::GetFrameCount();
    }(pending, &pendAt));
    Step(2);
    EXPECT_EQ(predAt, -1);
    EXPECT_EQ(pendAt, -1);
    flag = true;
    pending->done = true;
    Step();
    EXPECT_EQ(predAt, 3);
    EXPECT_EQ(pendAt, 3);
}

TEST_F(TaskTest, AwaitingATaskRunsItAsAChildThatStopsWithItsParent) {
    Ref<Host> h = MakeHost();
    std::vector<std::string> trace;
    // Captures nothing, so it can be passed to the parent by value and live in the parent's frame.
    auto child = [](std::vector<std::string>* t, int frames) -> Task {
        for (int i = 0; i < frames; ++i) {
            t->push_back("child" + std::to_string(i));
            co_await NextFrame{};
        }
    };
    h->StartTask([](std::vector<std::string>* t, decltype(child) c) -> Task {
        co_await c(t, 0);  // ends at once: no wait
        t->push_back("after-empty");
        co_await c(t, 2);
        t->push_back("after-child" + std::to_string(Time::GetFrameCount()));
    }(&trace, child));
    // No Step has run yet: awaiting a child enters its body at once, so the parent gets past the
    // empty child and into the next one's first wait.
    EXPECT_EQ(trace, (std::vector<std::string>{"after-empty", "child0"}));
    Step();
    EXPECT_EQ(trace.back(), "child1");
    Step(2);
    EXPECT_EQ(trace.back(), "after-child3");  // child ended in frame 2, parent polled it in frame 3

    bool childFrame = false;
    int ticks = 0;
    TaskHandle parent = h->StartTask([](bool* d, int* t) -> Task { co_await Forever(d, t); }(&childFrame, &ticks));
    Step();
    // Stopping the parent also destroys the child it awaits; otherwise the child would go on
    // writing to these locals.
    parent.Stop();
    EXPECT_TRUE(childFrame);
    EXPECT_EQ(GetEngine().Tasks().Count(), 0u);
}

TEST_F(TaskTest, StartingOnADestroyedComponentIsRefused) {
    Ref<Host> h = MakeHost();
    Host* raw = h.get();
    GameObject::DestroyImmediate(h);
    bool d = false;
    int t = 0;
    // A refused start returns an empty handle, registers no task and logs a warning.
    TaskHandle th = raw->StartTask(Forever(&d, &t));
    EXPECT_FALSE(th);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(GetEngine().Tasks().Count(), 0u);
    EXPECT_TRUE(log.Contains(LogType::Warning, "StartTask"));
}
