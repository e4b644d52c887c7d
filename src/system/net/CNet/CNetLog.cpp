#include "system/net/CNet/CNetLog.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace CNet {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

CNetLog::Sink& CurrentSink() {
    static CNetLog::Sink sink;
    return sink;
}

void Emit(CNetLog::Level level, std::string_view message) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (auto& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
    const char* word = level == CNetLog::Level::Error ? "Error" : level == CNetLog::Level::Warning ? "Warning" : "Log";
    std::fprintf(stderr, "%s: %.*s\n", word, static_cast<int>(message.size()), message.data());
}

}  // namespace

void CNetLog::Info(std::string_view message) { Emit(Level::Info, message); }
void CNetLog::Warning(std::string_view message) { Emit(Level::Warning, message); }
void CNetLog::Error(std::string_view message) { Emit(Level::Error, message); }

CNetLog::Sink CNetLog::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    return std::exchange(CurrentSink(), std::move(sink));
}

}  // namespace CNet
