#pragma once
// Collects engine log messages (type, text, stack) for assertions.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace support {

struct LogLine {
    engine::LogType type;
    std::string text;
    std::string stack;
};

class LogCapture {
public:
    LogCapture() = default;
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Starts collecting (again); the engine's Reset drops the handler, so
    // call this after Engine::Reset.
    void Attach();
    void Detach();
    // Silences the default stderr writer while attached.
    void SetQuiet(bool quiet);

    const std::vector<LogLine>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }
    // Lines whose text contains `needle` (of the given type, when given).
    int Count(std::string_view needle) const;
    int Count(engine::LogType type, std::string_view needle = {}) const;
    bool Contains(std::string_view needle) const { return Count(needle) > 0; }
    bool Contains(engine::LogType type, std::string_view needle) const { return Count(type, needle) > 0; }
    // True when lines containing each needle appear in this order (others may be between).
    bool InOrder(std::initializer_list<std::string_view> needles) const;
    // Every line, one per row, for failure messages.
    std::string Dump() const;

private:
    engine::Log::HandlerId m_id = 0;
    std::vector<LogLine> m_lines;
};

}  // namespace support
