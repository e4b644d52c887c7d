#include "system/launcher/BackgroundJob.h"

#include <ctime>
#include <mutex>
#include <utility>

BackgroundJob::BackgroundJob(std::function<void()> fn) : m_state(std::make_shared<State>()) {
    // libzip turns entry times into local time; the zone is read once here,
    // so workers only ever read glibc's settled zone state.
    static std::once_flag zone;
    std::call_once(zone, [] { tzset(); });
    m_future = std::async(std::launch::async, [state = m_state, fn = std::move(fn)] {
        struct MarkDone {
            State& s;
            ~MarkDone() { s.done.store(true, std::memory_order_release); }
        } mark{*state};
        fn();
    });
}

BackgroundJob::~BackgroundJob() {
    if (m_future.valid()) m_future.wait();
}

void BackgroundJob::Get() {
    if (m_future.valid()) m_future.get();
}
