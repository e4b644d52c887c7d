#pragma once
// The one worker helper: work that must not hold up frames (unzipping,
// hashing large files, comparing file lists) runs on a worker thread; a task
// on the main thread waits for it with co_await and then calls Get(), which
// rethrows what the work threw, so a failure on the worker is an error on
// the main thread. The job owns everything it touches and never reaches
// engine objects. The thread is never detached: destroying the job waits for
// it, so a task stopped mid-way (its host destroyed) leaves no thread behind,
// and a failure nobody took with Get() is logged there, not lost.

#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include "engine/Task.h"

class BackgroundJob {
public:
    // Starts fn on a worker thread at once.
    explicit BackgroundJob(std::function<void()> fn);
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    bool IsDone() const { return m_state->IsDone(); }
    // Waits for the work; rethrows what fn threw. Once only.
    void Get();

    // co_await job: resumes in the frame the worker finished (step 5).
    friend engine::Until operator co_await(const BackgroundJob& job) { return engine::Until(job.m_state); }

private:
    struct State : engine::Pending {
        std::atomic<bool> done{false};
        bool IsDone() const override { return done.load(std::memory_order_acquire); }
    };
    std::shared_ptr<State> m_state;
    std::future<void> m_future;
};
