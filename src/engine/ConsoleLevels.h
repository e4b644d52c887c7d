#pragma once
// The level the console prints and filters an entry at, which a client may
// set apart from the level it was logged at: the log's handlers (and so any
// log file) still get every entry at its own level. Without a rule every
// entry shows at its own level.
//
// An entry may also be detail: the client's own progress (what start-up is
// doing, device facts), below every line the game writes. The console shows
// detail only when asked (Log::SetConsoleDetail).

#include <functional>
#include <string>

#include "engine/Log.h"

namespace engine {

class ConsoleLevels {
public:
    struct Shown {
        LogType type;
        bool detail = false;
    };
    using Rule = std::function<Shown(LogType type, const std::string& message)>;
    // Called on any thread that logs; null: no rule.
    static void SetRule(Rule rule);
    static Shown Apply(LogType type, const std::string& message);

    // While one lives, what its thread logs is detail on the console (or,
    // with false, never detail, whatever the rule says): for code whose lines
    // are the client's own chatter, or must be seen, whatever their level.
    // The innermost one holds.
    class Detail {
    public:
        explicit Detail(bool detail = true);
        ~Detail();
        Detail(const Detail&) = delete;
        Detail& operator=(const Detail&) = delete;

    private:
        int m_outer;
    };
};

}  // namespace engine
