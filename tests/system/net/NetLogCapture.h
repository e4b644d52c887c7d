#pragma once
// Collects every line the net code logs (byte buffers, pool, framing,
// connections) while a test runs; the previous sink comes back afterwards.

#include "system/net/CNet/CNetLog.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nettest {

class NetLogCapture {
public:
    using Level = CNet::CNetLog::Level;
    struct Line {
        Level level;
        std::string text;
    };

    NetLogCapture() {
        m_previous = CNet::CNetLog::SetSink([this](Level level, std::string_view text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back({level, std::string(text)});
        });
    }
    ~NetLogCapture() { CNet::CNetLog::SetSink(std::move(m_previous)); }
    NetLogCapture(const NetLogCapture&) = delete;
    NetLogCapture& operator=(const NetLogCapture&) = delete;

    std::vector<Line> Lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (auto& l : Lines()) out.push_back(l.text);
        return out;
    }
    // Lines that start with prefix, at any level.
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (auto& l : Lines()) n += l.text.rfind(prefix, 0) == 0;
        return n;
    }
    bool Has(const std::string& prefix) const { return Count(prefix) > 0; }
    // Lines of this level that contain needle anywhere.
    size_t CountContaining(Level level, const std::string& needle) const {
        size_t n = 0;
        for (auto& l : Lines()) n += l.level == level && l.text.find(needle) != std::string::npos;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    CNet::CNetLog::Sink m_previous;
};

}  // namespace nettest
