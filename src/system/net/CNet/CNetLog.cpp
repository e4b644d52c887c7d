/*
 * Each log call goes through Emit, which gives the line to the installed sink or, without one, to
 * DB at the matching level.
 */
#include "system/net/CNet/CNetLog.h"

#include "system/core/log/DB.h"

#include <mutex>
#include <string>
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

void ToDB(CNetLog::Level level, const std::string& message) {
    switch (level) {
        case CNetLog::Level::Info:
            DB::Log(message);
            break;
        case CNetLog::Level::Warning:
            DB::LogWarning(message);
            break;
        case CNetLog::Level::Error:
            DB::LogError(message);
            break;
    }
}

void Emit(CNetLog::Level level, std::string_view message) {
    {
        // The sink runs with this lock held, so lines from different threads reach it one at a
        // time, and a replaced sink is no longer running when SetSink returns. A sink must not log
        // or call SetSink itself: the mutex is not recursive, and it would deadlock.
        std::lock_guard<std::mutex> lock(SinkMutex());
        if (auto& sink = CurrentSink()) {
            sink(level, message);
            return;
        }
    }
    // The network and timer threads log too: DB hands their lines to the
    // main thread.
    ToDB(level, std::string(message));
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
