/*
 * Installs its own sink in CByteBufferLog for as long as the object lives and puts the previous
 * sink back when it is destroyed, so nested captures must end in reverse order. The sink appends
 * under a mutex, and readers work on a copy taken under the same mutex.
 */
#pragma once
// Collects the lines the net code logs while a test runs.

#include "system/net/CByteBufferLog.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class ByteBufferLogCapture {
public:
    struct Line {
        CByteBufferLog::Level level;
        std::string text;
    };

    ByteBufferLogCapture()
    {
        m_previous = CByteBufferLog::SetSink([this](CByteBufferLog::Level level, std::string_view text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back({level, std::string(text)});
        });
    }
    ~ByteBufferLogCapture() { CByteBufferLog::SetSink(std::move(m_previous)); }

    std::vector<Line> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    size_t Count(CByteBufferLog::Level level, const std::string& needle) const
    {
        size_t n = 0;
        // Lines() returns a copy, so the lock is already released while searching.
        for (const auto& l : Lines())
            if (l.level == level && l.text.find(needle) != std::string::npos) ++n;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    CByteBufferLog::Sink m_previous;
};
