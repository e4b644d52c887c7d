#pragma once
// The level the console prints and filters an entry at, which a client may
// set apart from the level it was logged at: the log's handlers (and so any
// log file) still get every entry at its own level. Without a rule every
// entry shows at its own level.

#include <functional>
#include <string>

#include "engine/Log.h"

namespace engine {

class ConsoleLevels {
public:
    using Rule = std::function<LogType(LogType type, const std::string& message)>;
    // Called on any thread that logs; null: no rule.
    static void SetRule(Rule rule);
    static LogType Apply(LogType type, const std::string& message);
};

}  // namespace engine
