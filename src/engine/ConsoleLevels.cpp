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
}  // namespace

void ConsoleLevels::SetRule(Rule rule) {
    auto next = rule ? std::make_shared<const Rule>(std::move(rule)) : nullptr;
    std::lock_guard<std::mutex> lock(S().mutex);
    S().rule = std::move(next);
}

LogType ConsoleLevels::Apply(LogType type, const std::string& message) {
    std::shared_ptr<const Rule> rule;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        rule = S().rule;
    }
    return rule ? (*rule)(type, message) : type;
}

}  // namespace engine
