/*
 * Holds one process-wide argument list, replaced whole by SetArgs and read directly or as one
 * line.
 */
#include "engine/CommandLine.h"

#include <utility>

namespace engine {

namespace {
// Built on first use, so it exists whatever the order of static initialisation.
std::vector<std::string>& Args() {
    static std::vector<std::string> args;
    return args;
}
}  // namespace

const std::vector<std::string>& CommandLine::GetArgs() { return Args(); }

void CommandLine::SetArgs(std::vector<std::string> args) { Args() = std::move(args); }

std::string CommandLine::GetLine() {
    std::string line;
    for (const std::string& a : Args()) {
        // Arguments are not quoted, so one containing blanks cannot be told apart afterwards.
        if (!line.empty()) line += ' ';
        line += a;
    }
    return line;
}

}  // namespace engine
