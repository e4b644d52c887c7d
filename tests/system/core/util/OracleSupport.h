/*
 * Ask writes the cases to a temporary file, feeds it to python3 through a shell and splits the
 * output at line ends, one answer per case. A failed run or a wrong count is only a non-fatal
 * expectation, so callers must check the size before indexing the answers.
 */
#pragma once
// Pipes case lines through one of the Python oracles under
// tests/support/oracles and returns its answer lines.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace oracle {

inline std::string ScriptPath(const std::string& name) {
    return std::string(GAME_SOURCE_DIR) + "/tests/support/oracles/" + name;
}

// Runs a shell command and returns its standard output and exit status.
inline int Capture(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    output->clear();
    for (size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output->append(buffer.data(), got);
    const int status = pclose(pipe);
    // A child ended by a signal has no exit status and counts as -1, like a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<std::string> Ask(const std::string& script, const std::vector<std::string>& cases) {
    const std::filesystem::path input =
        std::filesystem::temp_directory_path() / ("oracle-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes the stream, so all cases are written out before the shell opens
        // the file.
        std::ofstream out(input);
        for (const auto& c : cases) out << c << '\n';
    }
    std::string text;
    const int rc = Capture("python3 '" + ScriptPath(script) + "' < '" + input.string() + "'", &text);
    std::filesystem::remove(input);
    EXPECT_EQ(rc, 0) << script << " failed";
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    EXPECT_EQ(lines.size(), cases.size()) << script << " gave a different number of answers";
    return lines;
}

}  // namespace oracle
