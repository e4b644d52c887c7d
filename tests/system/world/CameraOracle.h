/*
 * Gets expected camera values from a separate Python process, so the tests compare the engine with
 * numbers it did not compute itself. Ask writes the queries to a file, feeds it to the script and
 * turns the output into numbers; ExpectNear then compares three of those numbers with an engine
 * vector. Answers pair with queries by position alone.
 */
#pragma once
// Runs tests/support/oracles/camera_oracle.py (Python's math and scipy's
// rotations) over a list of queries; one vector of numbers per answer.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Vector3.h"

namespace cameraoracle {

inline std::vector<std::vector<double>> Ask(const std::string& dir, const std::vector<std::string>& queries) {
    const std::string in = dir + "/camera_queries.txt";
    {
        // The inner scope closes the stream, which flushes the file before the child process reads
        // it.
        std::ofstream f(in);
        for (const auto& q : queries) f << q << '\n';
    }
    // Debian's interpreter is the one python3-scipy installs for.
    const std::string py = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string cmd = py + " '" + GAME_SOURCE_DIR + "/tests/support/oracles/camera_oracle.py' < '" + in + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    EXPECT_TRUE(pipe);
    std::string text;
    std::array<char, 4096> buf;
    for (size_t n; pipe && (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) text.append(buf.data(), n);
    EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << "camera oracle failed";
    std::vector<std::vector<double>> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream nums(line);
        // A blank line still adds an empty vector, so later answers keep their index.
        out.emplace_back();
        for (double v; nums >> v;) out.back().push_back(v);
    }
    EXPECT_EQ(out.size(), queries.size());
    return out;
}

inline void ExpectNear(engine::Vector3 got, const std::vector<double>& want, size_t at, const std::string& what,
                       double tol = 1e-3) {
    // ASSERT leaves just this helper; the calling test runs on.
    ASSERT_GE(want.size(), at + 3) << what;
    EXPECT_NEAR(got.x, want[at], tol) << what;
    EXPECT_NEAR(got.y, want[at + 1], tol) << what;
    EXPECT_NEAR(got.z, want[at + 2], tol) << what;
}

}  // namespace cameraoracle
