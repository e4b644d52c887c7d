#pragma once
// GoogleTest fixture base for anything standing on the engine: a fresh engine
// per test (Engine::Reset), the engine's component types registered, fresh
// writable / read-only / resources folders wired into Application and
// Resources, a log capture, and a simulated clock. A test fails when engine
// objects it made are still in memory at its end (after its own teardown, a
// final frame and the engine's reset): something still holds them. An object
// a test keeps on purpose (a process-wide cache) is named with Keep.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "engine/Engine.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace support {

class EngineHarness : public ::testing::Test {
protected:
    // The leak check runs here, after the fixture's own members let go.
    ~EngineHarness() override;
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of dt seconds each.
    void Step(int n = 1, float dt = 1.0f / 30.0f);
    // Runs frames until pred() is true or maxFrames ran; returns pred().
    template <typename Pred>
    bool StepUntil(Pred pred, int maxFrames = 300, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < maxFrames && !pred(); ++i) Step(1, dt);
        return pred();
    }
    // Runs frames until pred() is true, pausing a millisecond of real time
    // between frames, for work that finishes on worker threads; gives up
    // after limit of real time (a hang, not a speed figure). Returns pred().
    template <typename Pred>
    bool StepUntilReal(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(30), float dt = 1.0f / 30.0f) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred() && std::chrono::steady_clock::now() < end) {
            Step(1, dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    engine::Engine& GetEngine() { return engine::Engine::Instance(); }
    // This object may outlive the test.
    void Keep(const engine::Object* o) {
        if (o) m_kept.insert(o->GetInstanceID());
    }

    // Fails the test for each engine object made since SetUp that is still in
    // memory and not kept (the destructor runs it; tests of the check call it).
    void ExpectNothingLeftAlive();

    TempDir writable{"gametest-writable"};
    TempDir readonly{"gametest-readonly"};
    TempDir resources{"gametest-resources"};
    LogCapture log;

private:
    std::set<int32_t> m_before;
    std::set<int32_t> m_kept;
};

}  // namespace support
