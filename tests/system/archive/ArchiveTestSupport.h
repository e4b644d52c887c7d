/*
 * Lets a test build inputs on disk, have an outside tool make or inspect them, and compare the
 * results. Oracle quotes the script path, runs the command through Shell and returns the trimmed
 * output, while the text helpers go through the byte ones, so content crosses the disk in binary
 * mode unchanged. Scratch and ErrorLog hold their resource for exactly their own lifetime and
 * cannot be copied.
 */
#pragma once
// Small helpers for the archive tests: a scratch folder, file I/O and running
// the independent oracles (Python's zipfile/lzma, Info-ZIP, xz).

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace archive_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline const std::string kOracle = std::string(GAME_SOURCE_DIR) + "/tests/support/oracles/archive_oracle.py";

class Scratch {
public:
    Scratch() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, which
        // then holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "ziptest-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
    }
    ~Scratch() {
        // With an error_code, remove_all reports a failed deletion without throwing a filesystem
        // error out of the destructor, which would end the program.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    // A copy would delete the directory while the other object still used it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Pass a relative path: an absolute one replaces the root under the std::filesystem rules.
    fs::path operator/(const std::string& rel) const { return m_root / rel; }
    const fs::path& Root() const { return m_root; }

private:
    fs::path m_root;
};

// Collects the error lines logged while it lives.
class ErrorLog {
public:
    // The handler captures this, so the object must stay at one address until the destructor
    // removes it.
    ErrorLog()
        : m_id(engine::Log::AddLogMessageReceived(
              [this](const std::string& text, const std::string&, engine::LogType type) {
                  if (type == engine::LogType::Error) lines.push_back(text);
              })) {}
    ~ErrorLog() { engine::Log::RemoveLogMessageReceived(m_id); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // How many lines start with prefix.
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        // Searching backwards from position 0 can match only at the start, so each line adds 1 or
        // 0.
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    // Declared before m_id so that it exists before the handler is registered in the constructor.
    std::vector<std::string> lines;

private:
    engine::Log::HandlerId m_id;
};

// Makes one shell word. A single quote closes the string, adds an escaped quote and reopens it:
// it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command; returns its exit status and standard output.
inline int Shell(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    std::array<char, 4096> buffer;
    // Drains the pipe to its end before pclose waits, so a child with much output cannot block on
    // a full pipe.
    for (size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) text.append(buffer.data(), got);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Callers quote their own arguments. A nonzero exit marks the test as failed but does not stop it,
// and the output is still returned.
inline std::string Oracle(const std::string& args) {
    std::string out;
    const int rc = Shell("python3 " + Quote(kOracle) + " " + args, &out);
    EXPECT_EQ(rc, 0) << "oracle failed: " << args;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// A file that cannot be opened gives an empty result, the same as an empty file.
inline Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const fs::path& path) {
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

inline void WriteBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const fs::path& path, const std::string& text) {
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

inline Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Compressible but not trivial: words with random noise mixed in.
inline Bytes SampleData(size_t size, unsigned seed) {
    // The standard fixes this generator's sequence and no distribution is used, so a seed gives
    // the same bytes everywhere.
    std::mt19937 rng(seed);
    static const char* words[] = {"local ", "function ", "end\n", "return ", "self.", "= nil ", "if ", "then "};
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        if (rng() % 4 == 0) {
            out.push_back(static_cast<uint8_t>(rng()));
        } else {
            // A word is cut at the limit, so the result has exactly size bytes: size 3 with "local
            // " first gives "loc".
            for (const char* w = words[rng() % 8]; *w && out.size() < size; ++w)
                out.push_back(static_cast<uint8_t>(*w));
        }
    }
    return out;
}

}  // namespace archive_test
