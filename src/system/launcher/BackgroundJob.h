#pragma once
// Work that must not hold up frames (unzipping large archives) runs on a
// worker thread; a task on the main thread waits for it with co_await and
// then reads the result. The job owns everything it touches; it never
// reaches engine objects. Destroying the job waits for the worker, so a task
// stopped mid-way (its host destroyed) never leaves a thread behind.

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
    // Rethrows what fn threw, once done.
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
