/*
 * Turns the engine's log callback into a list of lines that tests can search. Attach registers a
 * lambda that appends to m_lines, Detach takes it out again by the stored id, and the queries scan
 * the lines in arrival order. Lines already collected survive Detach, so they can still be queried
 * afterwards.
 */
#include "support/LogCapture.h"

namespace support {

// The registered lambda holds this, so it has to be removed before the object goes.
LogCapture::~LogCapture() { Detach(); }

void LogCapture::Attach() {
    Detach();
    m_id = engine::Log::AddLogMessageReceived(
        [this](const std::string& text, const std::string& stack, engine::LogType type) {
            m_lines.push_back({type, text, stack});
        });
}

void LogCapture::Detach() {
    if (m_id) engine::Log::RemoveLogMessageReceived(m_id);
    m_id = 0;
}

void LogCapture::SetQuiet(bool quiet) {
    if (quiet)
        engine::Log::SetLogHandler([](engine::LogType, const std::string&, const std::string&) {});
    else
        engine::Log::SetLogHandler(nullptr);
}

int LogCapture::Count(std::string_view needle) const {
    int n = 0;
    for (const auto& l : m_lines) n += l.text.find(needle) != std::string::npos ? 1 : 0;
    return n;
}

int LogCapture::Count(engine::LogType type, std::string_view needle) const {
    int n = 0;
    for (const auto& l : m_lines) n += (l.type == type && l.text.find(needle) != std::string::npos) ? 1 : 0;
    return n;
}

bool LogCapture::InOrder(std::initializer_list<std::string_view> needles) const {
    auto it = needles.begin();
    for (const auto& l : m_lines) {
        if (it == needles.end()) break;
        // Each line can satisfy one needle at most: a single line "a b" does not fulfil {"a",
        // "b"}.
        if (l.text.find(*it) != std::string::npos) ++it;
    }
    return it == needles.end();
}

std::string LogCapture::Dump() const {
    std::string out;
    for (const auto& l : m_lines) {
        out += "[";
        out += engine::LogTypeName(l.type);
        out += "] " + l.text + "\n";
    }
    return out;
}

}  // namespace support
