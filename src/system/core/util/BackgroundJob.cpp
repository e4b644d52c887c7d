#include "system/core/util/BackgroundJob.h"

#include <ctime>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "engine/Log.h"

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
    if (!m_future.valid()) return;
    try {
        m_future.get();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("background job failed: ") + e.what());
    } catch (...) {
        engine::Log::Error("background job failed");
    }
}

void BackgroundJob::Get() {
    if (m_future.valid()) m_future.get();
}
