#pragma once
// The command line the process was started with, the program first: what a
// PC launcher passes to the game (ports, account ids, window handles).

#include <string>
#include <vector>

namespace engine {

class CommandLine {
public:
    static const std::vector<std::string>& GetArgs();
    static void SetArgs(std::vector<std::string> args);
    // The arguments joined by blanks.
    static std::string GetLine();
};

}  // namespace engine
