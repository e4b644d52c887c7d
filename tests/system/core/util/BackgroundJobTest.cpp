// The one worker helper: a failure on the worker is an error on the main
// thread, the owner's destruction waits for the worker, and a task waiting
// on a job resumes once it is done.

#include "system/core/util/BackgroundJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/SwitchableComponent.h"
#include "engine/GameObject.h"
#include "support/SystemState.h"

namespace {

class Host : public engine::SwitchableComponent {};

class BackgroundJobTest : public support::SystemHarness {};

TEST_F(BackgroundJobTest, AFailureOnTheWorkerIsRethrownOnTheMainThread) {
    std::thread::id worker;
    BackgroundJob job([&worker] {
        worker = std::this_thread::get_id();
        throw std::runtime_error("disk gone");
    });
    try {
        job.Get();
        ADD_FAILURE() << "Get() returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "disk gone");
    }
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(job.IsDone());
}

TEST_F(BackgroundJobTest, DestroyingTheOwnerWaitsForTheWorkerAndLogsAnUntakenFailure) {
    std::atomic<bool> finished{false};
    {
        BackgroundJob job([&finished] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            finished = true;
            throw std::runtime_error("nobody asked");
        });
    }
    EXPECT_TRUE(finished.load());  // joined, not left running
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "background job failed: nobody asked"));
}

// A task waits for the job with co_await and reads its failure with Get().
engine::Task WaitFor(std::optional<std::string>* outcome, std::atomic<bool>* release) {
    BackgroundJob job([release] {
        while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw std::runtime_error("late failure");
    });
    co_await job;
    try {
        job.Get();
        *outcome = "no failure";
    } catch (const std::exception& e) {
        *outcome = e.what();
    }
}

TEST_F(BackgroundJobTest, ATaskResumesOnceTheJobIsDoneAndSeesItsFailure) {
    engine::Ref<Host> host = engine::GameObject::Create("host")->AddComponent<Host>();
    std::optional<std::string> outcome;
    std::atomic<bool> release{false};
    host->StartTask(WaitFor(&outcome, &release));
    Step(3);
    EXPECT_FALSE(outcome.has_value());  // still waiting on the worker
    release = true;
    ASSERT_TRUE(StepUntilReal([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, "late failure");
}

}  // namespace
