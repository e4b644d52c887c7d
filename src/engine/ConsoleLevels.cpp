/*
 * Decides how the console shows a log entry: a shared rule picks the level, then the calling
 * thread's innermost detail scope, if there is one, overrides the rule's detail flag.
 */
#include "engine/ConsoleLevels.h"

#include <memory>
#include <mutex>

namespace engine {

namespace {
struct State {
    std::mutex mutex;
    std::shared_ptr<const ConsoleLevels::Rule> rule;
};
State& S() {
    static State* s = new State;  // entries may be logged during static destruction
    return *s;
}
// -1: no scope; else the innermost scope's word (0 or 1).
thread_local int t_detail = -1;
}  // namespace

void ConsoleLevels::SetRule(Rule rule) {
    auto next = rule ? std::make_shared<const Rule>(std::move(rule)) : nullptr;
    std::lock_guard<std::mutex> lock(S().mutex);
    S().rule = std::move(next);
}

ConsoleLevels::Shown ConsoleLevels::Apply(LogType type, const std::string& message) {
    std::shared_ptr<const Rule> rule;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // Copied out so that the rule runs without the lock: it may call SetRule itself, and a
        // rule replaced meanwhile lives until this call ends.
        rule = S().rule;
    }
    Shown shown = rule ? (*rule)(type, message) : Shown{type};
    if (t_detail >= 0) shown.detail = t_detail == 1;
    return shown;
}

ConsoleLevels::Detail::Detail(bool detail) : m_outer(t_detail) { t_detail = detail ? 1 : 0; }
ConsoleLevels::Detail::~Detail() { t_detail = m_outer; }

}  // namespace engine
