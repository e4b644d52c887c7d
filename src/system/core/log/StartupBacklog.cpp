/*
 * Keeps engine log lines in a shared, locked state until someone collects them. Begin registers a
 * handler that stores lines, and Take ends the keeping for good by setting done, unless Reset
 * clears it.
 */
#include "system/core/log/StartupBacklog.h"

#include <mutex>

namespace {

struct State {
    std::mutex lock;
    engine::Log::HandlerId handler = 0;
    bool done = false;  // taken: the log component listens from here on
    std::vector<StartupBacklog::Line> lines;
    size_t dropped = 0;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void StartupBacklog::Begin() {
    State& s = S();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.handler || s.done) return;
    }
    // Registered without holding the lock, since the handler itself locks the same non-recursive
    // mutex.
    const engine::Log::HandlerId id = engine::Log::AddLogMessageReceived(
        [](const std::string& condition, const std::string& stackTrace, engine::LogType type) {
            State& st = S();
            std::lock_guard<std::mutex> g(st.lock);
            // A message already on its way when Take runs can still arrive here, and is ignored.
            if (st.done) return;
            if (st.lines.size() < kMaxLines)
                st.lines.push_back({condition, stackTrace, type});
            else
                ++st.dropped;
        });
    std::lock_guard<std::mutex> g(s.lock);
    // Another thread may have finished Begin or Take since the first check; a second handler would
    // store each line twice, so this one is withdrawn.
    if (s.handler || s.done) {
        engine::Log::RemoveLogMessageReceived(id);
        return;
    }
    s.handler = id;
}

std::vector<StartupBacklog::Line> StartupBacklog::Take() {
    State& s = S();
    engine::Log::HandlerId id = 0;
    std::vector<Line> out;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.done = true;
        id = s.handler;
        s.handler = 0;
        out.swap(s.lines);
        dropped = s.dropped;
        s.dropped = 0;
    }
    if (id) engine::Log::RemoveLogMessageReceived(id);
    // After 4003 lines the result holds the first 4000 plus a warning that counts 3.
    if (dropped)
        out.push_back({std::to_string(dropped) + " more start-up lines were not kept for the log file",
                       {},
                       engine::LogType::Warning});
    return out;
}

void StartupBacklog::Reset() {
    Take();
    std::lock_guard<std::mutex> g(S().lock);
    // Cleared last, because Take has just set it.
    S().done = false;
}
