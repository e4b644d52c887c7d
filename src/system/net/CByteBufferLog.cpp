#include "system/net/CByteBufferLog.h"

#include "system/net/CNet/CNetLog.h"

#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex& SinkMutex()
{
    static std::mutex m;
    return m;
}

CByteBufferLog::Sink& CurrentSink()
{
    static CByteBufferLog::Sink sink;
    return sink;
}

void Emit(CByteBufferLog::Level level, std::string_view message)
{
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        if (auto& sink = CurrentSink()) {
            sink(level, message);
            return;
        }
    }
    // Outside the lock: a log handler may write to this log again. The
    // connection layer's log hands lines of other threads to the main thread.
    if (level == CByteBufferLog::Level::Error) CNet::CNetLog::Error(message);
    else CNet::CNetLog::Warning(message);
}

} // namespace

void CByteBufferLog::Warning(std::string_view message) { Emit(Level::Warning, message); }

void CByteBufferLog::Error(std::string_view message) { Emit(Level::Error, message); }

CByteBufferLog::Sink CByteBufferLog::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(SinkMutex());
    return std::exchange(CurrentSink(), std::move(sink));
}
