/*
 * Both clocks read the system's time unless a switch sends them to one shared, hand-set value,
 * held in atomics so that any thread may read it.
 */
#include "system/net/CNet/CNetUtil.h"

#include <atomic>
#include <chrono>

namespace CNet {
namespace {

std::atomic<bool> g_testClock{false};
std::atomic<int64_t> g_testNow{0};

}  // namespace

int64_t CNetUtil::getMs() {
    if (g_testClock.load()) return g_testNow.load();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t CNetUtil::getTickMs() {
    if (g_testClock.load()) return g_testNow.load();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CNetUtil::UseTestClock(int64_t startMs) {
    // The value is stored before the switch, so a reader that sees the test clock on never gets an
    // older time.
    g_testNow.store(startMs);
    g_testClock.store(true);
}

void CNetUtil::AdvanceTestClock(int64_t ms) { g_testNow.fetch_add(ms); }

void CNetUtil::UseRealClock() { g_testClock.store(false); }

bool CNetUtil::IsTestClock() { return g_testClock.load(); }

}  // namespace CNet
