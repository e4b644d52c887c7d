#include "system/core/settings/SettingsWriter.h"

#include <utility>

#include "engine/AtomicFile.h"

struct SettingsWriter::Wait::Shared {
    struct Copy {
        std::string path, text;
        uint64_t serial = 0;
    };
    mutable std::mutex lock;
    std::condition_variable changed;
    std::optional<Copy> pending;  // the newest copy not yet taken by the worker
    bool running = false;         // a worker is looping (it ends only with nothing pending)
    uint64_t submitted = 0;
    uint64_t settled = 0;  // the newest copy written or failed
    uint64_t durable = 0;  // the newest copy on disk
    std::vector<Outcome> outcomes;
};

bool SettingsWriter::Wait::IsDone() const {
    std::lock_guard<std::mutex> g(m_shared->lock);
    return m_shared->settled >= m_serial;
}

bool SettingsWriter::Wait::Written() const {
    std::lock_guard<std::mutex> g(m_shared->lock);
    return m_shared->durable >= m_serial;
}

SettingsWriter::SettingsWriter() : m_shared(std::make_shared<Shared>()) {}

SettingsWriter::~SettingsWriter() { m_job.reset(); }

uint64_t SettingsWriter::Submit(std::string path, std::string text) {
    std::unique_ptr<BackgroundJob> finished;
    uint64_t serial = 0;
    {
        std::unique_lock<std::mutex> g(m_shared->lock);
        m_shared->changed.wait(g, [&] { return !m_shared->pending || m_shared->pending->path == path; });
        serial = ++m_shared->submitted;
        m_shared->pending = Shared::Copy{std::move(path), std::move(text), serial};
        if (m_shared->running) return serial;  // the worker takes it after its current write
        m_shared->running = true;
        finished = std::move(m_job);
    }
    // The previous worker has left its loop (running was false): joining it is
    // immediate.
    finished.reset();
    m_job = std::make_unique<BackgroundJob>([shared = m_shared] { Run(*shared); });
    return serial;
}

uint64_t SettingsWriter::LastSubmitted() const {
    std::lock_guard<std::mutex> g(m_shared->lock);
    return m_shared->submitted;
}

bool SettingsWriter::WaitFor(uint64_t serial) {
    std::unique_lock<std::mutex> g(m_shared->lock);
    m_shared->changed.wait(g, [&] { return m_shared->settled >= serial; });
    return m_shared->durable >= serial;
}

std::shared_ptr<SettingsWriter::Wait> SettingsWriter::WaitOf(uint64_t serial) const {
    auto w = std::make_shared<Wait>();
    w->m_shared = m_shared;
    w->m_serial = serial;
    return w;
}

std::vector<SettingsWriter::Outcome> SettingsWriter::TakeOutcomes() {
    std::lock_guard<std::mutex> g(m_shared->lock);
    return std::exchange(m_shared->outcomes, {});
}

void SettingsWriter::Run(Shared& s) {
    for (;;) {
        Shared::Copy copy;
        {
            std::lock_guard<std::mutex> g(s.lock);
            if (!s.pending) {
                s.running = false;
                s.changed.notify_all();
                return;
            }
            copy = std::move(*s.pending);
            s.pending.reset();
            s.changed.notify_all();
        }
        Outcome out{copy.path, false, {}};
        out.ok = engine::AtomicFile::Write(copy.path, copy.text, &out.error, /*makeFolders*/ true);
        std::lock_guard<std::mutex> g(s.lock);
        s.settled = copy.serial;
        if (out.ok) s.durable = copy.serial;
        // Bounded: a main thread that never looks keeps only the latest few.
        if (s.outcomes.size() >= 64) s.outcomes.erase(s.outcomes.begin());
        s.outcomes.push_back(std::move(out));
        s.changed.notify_all();
    }
}
