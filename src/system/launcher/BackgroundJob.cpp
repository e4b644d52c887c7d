#include "system/launcher/BackgroundJob.h"

#include <utility>

BackgroundJob::BackgroundJob(std::function<void()> fn) : m_state(std::make_shared<State>()) {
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
