#include "system/net/CNet/CPeriodicTimer.h"

#include "system/net/CNet/CNetLog.h"
#include "system/net/CNet/CNetUtil.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <utility>

namespace CNet {

CPeriodicTimer::CPeriodicTimer(int64_t periodMs, std::function<void()> onTick)
    : m_periodMs(std::max<int64_t>(periodMs, 1)), m_onTick(std::move(onTick)) {
    // The period counts from here, not from when the thread gets going.
    const int64_t firstDue = CNetUtil::getTickMs() + m_periodMs;
    m_thread = std::thread([this, firstDue] { Run(firstDue); });
}

CPeriodicTimer::~CPeriodicTimer() { Stop(); }

void CPeriodicTimer::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CPeriodicTimer::Run(int64_t due) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        const int64_t now = CNetUtil::getTickMs();
        if (now < due) {
            // A hand-driven test clock does not wake us: look again soon.
            const int64_t wait = CNetUtil::IsTestClock() ? 2 : due - now;
            m_cv.wait_for(lock, std::chrono::milliseconds(wait), [this] { return m_stop; });
            continue;
        }
        // Late ticks are not caught up one by one: the next is a period on.
        due += m_periodMs;
        if (due <= now) due = now + m_periodMs;
        lock.unlock();
        try {
            m_onTick();
        } catch (const std::exception& e) {
            CNetLog::Error(std::string("CPeriodicTimer: ") + e.what());
        }
        lock.lock();
    }
}

}  // namespace CNet
