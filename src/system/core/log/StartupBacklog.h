#pragma once
// Engine log lines from the client's first line until the log component
// listens. The component starts a frame after start-up made it, so without
// this everything start-up says before then (its first steps, the settings
// read, the device facts) would be missing from the log file. Kept on any
// thread; at most kMaxLines, then only counted.

#include <string>
#include <vector>

#include "engine/Log.h"

class StartupBacklog {
public:
    struct Line {
        std::string condition;
        std::string stackTrace;
        engine::LogType type = engine::LogType::Log;
    };
    static constexpr size_t kMaxLines = 4000;

    // Starts keeping lines; nothing when already keeping or taken once.
    static void Begin();
    // Stops keeping and hands over what was kept, in order, with a last
    // warning line counting those beyond kMaxLines. Empty when nothing kept.
    static std::vector<Line> Take();
    // Forgets everything, and keeping may begin again (tests).
    static void Reset();
};
