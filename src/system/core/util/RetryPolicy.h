#pragma once
// The one retry rule of the download queues: how many tries a request gets
// (the first included) and how long to wait after the n-th failure before
// the next try (fixed, or growing by a step per failure). Each queue keeps
// its own numbers:
//   bundle download queue   ERROR_COUNT_MAX + 2 tries, no wait
//   sub-package descriptor  20 tries, 5 s apart; files 5 tries, 0.05 s apart
//   hot update              lists and files "hotfix_file_tries" tries, 1 s
//                           more after each failure; apply and check 10
//                           tries, 5 s apart
// A queue counts failures per name with RetryFailures.

#include <cstdint>

struct RetryPolicy {
    int32_t tries = 1;
    float waitSeconds = 0;  // after every failure
    float waitStep = 0;     // added per failure: wait after n failures = waitSeconds + waitStep * n

    // Whether a request that failed `failed` times may be tried again.
    bool MayRetry(int32_t failed) const { return failed < tries; }
    float WaitAfter(int32_t failed) const { return waitSeconds + waitStep * static_cast<float>(failed); }
};
