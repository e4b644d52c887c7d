// The one retry rule: tries counted with the first included, waits fixed or
// growing per failure, failures counted per name.

#include "system/core/util/RetryPolicy.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/core/util/RetryFailures.h"

namespace {

// Drives a request that fails `failing` times against the policy the way a
// queue does: the number of tries made and the waits between them.
struct Outcome {
    int tries = 0;
    std::vector<float> waits;
    bool succeeded = false;
};
Outcome Simulate(const RetryPolicy& policy, int failing) {
    Outcome run;
    RetryFailures failures(policy);
    for (;;) {
        ++run.tries;
        if (run.tries > failing) {
            run.succeeded = true;
            return run;
        }
        const std::optional<float> wait = failures.Failed("file");
        if (!wait) return run;
        run.waits.push_back(*wait);
    }
}

TEST(RetryPolicyTest, TriesAndWaitsOfEachQueue) {
    struct Case {
        const char* queue;
        RetryPolicy policy;
        int failing;
        int tries;
        std::vector<float> waits;
        bool succeeded;
    };
    const std::vector<Case> cases = {
        {"bundle queue, always failing", {5}, 99, 5, {0, 0, 0, 0}, false},
        {"bundle queue, failing 4 times", {5}, 4, 5, {0, 0, 0, 0}, true},
        {"sub-package file, failing twice", {5, 0.05f}, 2, 3, {0.05f, 0.05f}, true},
        {"sub-package file, always failing", {5, 0.05f}, 99, 5, {0.05f, 0.05f, 0.05f, 0.05f}, false},
        {"hot-update file, 3 tries", {3, 0, 1}, 99, 3, {1, 2}, false},
        {"hot-update file, failing once", {3, 0, 1}, 1, 2, {1}, true},
        {"one try only", {1}, 1, 1, {}, false},
        {"succeeds at once", {20, 5}, 0, 1, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        const Outcome run = Simulate(c.policy, c.failing);
        EXPECT_EQ(run.tries, c.tries);
        EXPECT_EQ(run.waits, c.waits);
        EXPECT_EQ(run.succeeded, c.succeeded);
    }
}

TEST(RetryPolicyTest, FailuresAreCountedPerNameUntilCleared) {
    RetryFailures failures(RetryPolicy{2});
    EXPECT_TRUE(failures.Failed("a"));
    EXPECT_TRUE(failures.Failed("b"));
    EXPECT_FALSE(failures.Failed("a"));
    EXPECT_EQ(failures.Count("a"), 2);
    EXPECT_EQ(failures.Count("c"), 0);
    failures.Clear();
    EXPECT_TRUE(failures.Failed("a"));
}

}  // namespace
