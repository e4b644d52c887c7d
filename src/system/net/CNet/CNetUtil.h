#pragma once
// Millisecond clocks of the connection layer. Tests replace both with one
// manual clock, so connect time-outs and heartbeat periods run exactly and
// without waiting.

#include <cstdint>

namespace CNet {

class CNetUtil {
public:
    // Milliseconds since 1970-01-01 00:00:00 UTC (`baseTime`).
    static int64_t getMs();
    // A monotonic millisecond count, for periods.
    static int64_t getTickMs();

    // Manual clock for tests: both clocks read this value until UseRealClock.
    static void UseTestClock(int64_t startMs);
    static void AdvanceTestClock(int64_t ms);
    static void UseRealClock();
    static bool IsTestClock();
};

}  // namespace CNet
