/*
 * Hands a batch of commands to a child python3 process through temporary files, so that encodings
 * can be compared with an independent implementation. Hex and Unhex convert between raw bytes and
 * the lower-case hex text used in the commands and answers.
 */
#pragma once
// Runs tests/support/oracles/wire_oracle.py (Python's struct and codecs) over
// a batch of commands and returns its answer lines, one per command.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace oracle {

inline std::string Hex(std::span<const uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 0xF];
    }
    return s;
}

inline std::string Hex(std::string_view bytes) {
    return Hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

inline std::vector<uint8_t> Unhex(std::string_view hex) {
    std::vector<uint8_t> out;
    // Two digits make one byte; an odd digit at the end is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

inline std::vector<std::string> Run(const std::vector<std::string>& commands) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path();
    // The process id and the address of the argument keep test processes running at the same time
    // off each other's files.
    const std::string stem =
        "wire_oracle_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(&commands));
    const fs::path in = dir / (stem + ".in"), out = dir / (stem + ".out");
    {
        // The inner scope closes and flushes the file before python3 reads it.
        std::ofstream f(in, std::ios::binary);
        for (const auto& c : commands) f << c << '\n';
    }
    const std::string script = std::string(GAME_SOURCE_DIR) + "/tests/support/oracles/wire_oracle.py";
    const std::string cmd = "python3 '" + script + "' < '" + in.string() + "' > '" + out.string() + "'";
    const int rc = std::system(cmd.c_str());
    std::ifstream f(out, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    // Both files are removed before the exit code is checked, so a failed run leaves nothing
    // behind.
    fs::remove(in);
    fs::remove(out);
    if (rc != 0) throw std::runtime_error("wire oracle failed: " + cmd);
    return lines;
}

}  // namespace oracle
