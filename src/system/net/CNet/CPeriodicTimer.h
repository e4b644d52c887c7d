#pragma once
// A repeating timer on a thread of its own: calls its function every period,
// first one period after it starts. Stop() ends the thread and waits for it,
// so the function never runs after Stop() returns. Periods are measured on
// CNetUtil's tick clock, which tests drive by hand.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace CNet {

class CPeriodicTimer {
public:
    CPeriodicTimer(int64_t periodMs, std::function<void()> onTick);
    ~CPeriodicTimer();
    CPeriodicTimer(const CPeriodicTimer&) = delete;
    CPeriodicTimer& operator=(const CPeriodicTimer&) = delete;

    // Must not be called from the timer's own function.
    void Stop();

private:
    void Run(int64_t firstDue);

    const int64_t m_periodMs;
    std::function<void()> m_onTick;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace CNet
