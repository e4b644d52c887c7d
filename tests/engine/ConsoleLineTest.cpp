// The console form of the default log writer: one line per entry, the level
// once, the frame number, colour only when asked, and a console level that
// hides less severe entries from the console alone.

#include "engine/Log.h"

#include "engine/ConsoleLevels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using engine::Log;
using engine::LogType;

class ConsoleLineTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::ConsoleLevels::SetRule(nullptr);
        Log::ResetForTests();
    }
};

TEST_F(ConsoleLineTest, OneLineLevelOnceAndFrameNumber) {
    Log::SetConsoleStyle(true, false);
    Log::SetFrameNumber(42);
    const struct {
        LogType type;
        const char* message;
        const char* stack;
        const char* line;
    } cases[] = {
        {LogType::Log, "2026/12/26 14:00:00 -> Log: hello\n", "", "Log       f42     2026/12/26 14:00:00 hello\n"},
        {LogType::Error, "2026/12/26 14:00:00 -> Error: bad\n", "", "Error     f42     2026/12/26 14:00:00 bad\n"},
        {LogType::Warning, "plain engine line", "", "Warning   f42     plain engine line\n"},
        {LogType::Error, "boom\n", "at a.lua:1\nat b.lua:2\n", "Error     f42     boom\nat a.lua:1\nat b.lua:2\n"},
        // Not the system's dated form: kept as it is.
        {LogType::Log, "2026/12/26 -> Log: x", "", "Log       f42     2026/12/26 -> Log: x\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Log::ConsoleLine(c.type, c.message, c.stack), c.line) << c.message;
}

TEST_F(ConsoleLineTest, ColourMarksOnlyWhatNeedsAttention) {
    Log::SetConsoleStyle(true, true);
    EXPECT_EQ(Log::ConsoleLine(LogType::Error, "e").rfind("\x1b[31m", 0), 0u);
    EXPECT_EQ(Log::ConsoleLine(LogType::Exception, "e").rfind("\x1b[31m", 0), 0u);
    EXPECT_EQ(Log::ConsoleLine(LogType::Warning, "w").rfind("\x1b[33m", 0), 0u);
    EXPECT_NE(Log::ConsoleLine(LogType::Error, "e").find("\x1b[0m\n"), std::string::npos);
    EXPECT_EQ(Log::ConsoleLine(LogType::Log, "l").find('\x1b'), std::string::npos);
}

// The console level filters what the default writer prints, not what the
// log's listeners (the file, the upload) receive.
TEST_F(ConsoleLineTest, ConsoleLevelHidesOnlyFromTheConsole) {
    Log::SetConsoleStyle(true, false);
    Log::SetConsoleLevel(LogType::Warning);
    int seen = 0;
    Log::AddLogMessageReceived([&](const std::string&, const std::string&, LogType) { ++seen; });
    ::testing::internal::CaptureStderr();
    Log::Info("quiet line");
    Log::Warning("loud line");
    Log::Error("louder line");
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(out.find("quiet line"), std::string::npos);
    EXPECT_NE(out.find("loud line"), std::string::npos);
    EXPECT_NE(out.find("louder line"), std::string::npos);
}

// A console rule prints an entry at another level (and filters it there);
// the listeners still get the level it was logged at.
TEST_F(ConsoleLineTest, ConsoleRuleMovesAnEntryForTheConsoleOnly) {
    Log::SetConsoleStyle(true, false);
    Log::SetConsoleLevel(LogType::Log);
    engine::ConsoleLevels::SetRule([](LogType type, const std::string& message) {
        return engine::ConsoleLevels::Shown{message.find("[info]") != std::string::npos ? LogType::Log : type};
    });
    std::vector<LogType> seen;
    Log::AddLogMessageReceived([&](const std::string&, const std::string&, LogType t) { seen.push_back(t); });
    ::testing::internal::CaptureStderr();
    Log::Error("[info] moved");
    Log::Error("kept");
    Log::SetConsoleLevel(LogType::Warning);
    Log::Error("[info] hidden now");
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen, (std::vector<LogType>{LogType::Error, LogType::Error, LogType::Error}));
    EXPECT_NE(out.find("Log       f0      [info] moved\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Error     f0      kept\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("hidden now"), std::string::npos) << out;
}

// Detail (a rule's word, or a scope on the logging thread) is hidden from the
// console when it is off, at any level; it shows at its own level when on, and
// the listeners always get every entry.
TEST_F(ConsoleLineTest, DetailShowsOnlyWhenAsked) {
    Log::SetConsoleStyle(true, false);
    engine::ConsoleLevels::SetRule([](LogType type, const std::string& message) {
        return engine::ConsoleLevels::Shown{type, message.rfind("step", 0) == 0};
    });
    int seen = 0;
    Log::AddLogMessageReceived([&](const std::string&, const std::string&, LogType) { ++seen; });
    for (const bool detail : {false, true}) {
        Log::SetConsoleDetail(detail);
        ::testing::internal::CaptureStderr();
        Log::Info("step one");
        {
            engine::ConsoleLevels::Detail scope;
            Log::Error("scoped error");
            {
                engine::ConsoleLevels::Detail nested;
                Log::Warning("nested warning");
                engine::ConsoleLevels::Detail said(false);
                Log::Info("step said");  // never detail, though the rule calls it so
            }
            Log::Info("still scoped");
        }
        Log::Info("game line");
        const std::string out = ::testing::internal::GetCapturedStderr();
        for (const char* d :
             {"step one", "Error     f0      scoped error", "Warning   f0      nested warning", "still scoped"})
            EXPECT_EQ(out.find(d) != std::string::npos, detail) << d << " with detail " << detail << ":\n" << out;
        EXPECT_NE(out.find("Log       f0      game line\n"), std::string::npos) << out;  // the scope ended
        EXPECT_NE(out.find("Log       f0      step said\n"), std::string::npos) << out;
    }
    EXPECT_EQ(seen, 12);
}

}  // namespace
