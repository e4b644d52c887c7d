#pragma once
// The engine log: levels, one replaceable handler slot (default: stderr), a
// multicast message event, a level filter and an on/off switch.
//
// Order of delivery for an allowed message: the handler slot, then every
// message-received handler. Handlers may log again or add/remove handlers
// while a message is being delivered. Messages logged on other threads go to
// the handler slot at once and reach the message-received handlers on the main
// thread at the start of the next frame (or at FlushThreaded).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// The main thread is told apart by the address of a thread-local byte: a
// compare with no call, where the thread's id would need one (objects ask
// this each time one is made).
namespace log_detail {
extern constinit thread_local const char t_threadMarker;
extern constinit std::atomic<const char*> g_mainThread;
}  // namespace log_detail

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

class Log {
public:
    using Handler = std::function<void(LogType type, const std::string& message, const std::string& stackTrace)>;
    using MessageReceived =
        std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;
    using HandlerId = uint64_t;

    static void Write(LogType type, const std::string& message, const std::string& stackTrace = {});
    static void Info(const std::string& message, const std::string& stackTrace = {}) {
        Write(LogType::Log, message, stackTrace);
    }
    static void Warning(const std::string& message, const std::string& stackTrace = {}) {
        Write(LogType::Warning, message, stackTrace);
    }
    static void Error(const std::string& message, const std::string& stackTrace = {}) {
        Write(LogType::Error, message, stackTrace);
    }
    static void Assert(const std::string& message, const std::string& stackTrace = {}) {
        Write(LogType::Assert, message, stackTrace);
    }
    static void Exception(const std::string& message, const std::string& stackTrace = {}) {
        Write(LogType::Exception, message, stackTrace);
    }

    // Multicast event; returns an id for RemoveLogMessageReceived (0 never used).
    static HandlerId AddLogMessageReceived(MessageReceived handler);
    static bool RemoveLogMessageReceived(HandlerId id);

    // Replaces the handler slot; nullptr restores the default stderr writer.
    static void SetLogHandler(Handler handler);
    static Handler GetDefaultLogHandler();

    // Types at or above the filter's severity pass (Error is the most severe);
    // Exception messages always pass; a filter of Exception lets everything pass.
    static void SetFilterLogType(LogType type);
    static LogType GetFilterLogType();
    // A stricter filter than any level: only Exception messages pass. The
    // filter then reads as Exception; SetFilterLogType ends the mode.
    static void SetExceptionsOnly();
    static bool IsExceptionsOnly();
    static void SetLogEnabled(bool enabled);
    static bool GetLogEnabled();
    static bool IsLogTypeAllowed(LogType type);

    // The default writer goes to stdout instead of stderr (the client executable uses it).
    static void SetEchoToStdout(bool echo);
    // The default writer's form. Compact: one line per entry (no blank line
    // after it; a stack trace follows on its own lines), the level once, the
    // frame number; colour marks errors, warnings and asserts (for a
    // terminal). Otherwise "[Level] message" as given.
    static void SetConsoleStyle(bool compact, bool colour);
    // The default writer drops entries less severe than `least` (Log <
    // Warning < Assert < Error < Exception); handlers still see them.
    static void SetConsoleLevel(LogType least);
    // Whether the default writer shows entries the console levels call
    // detail (see ConsoleLevels); shown by default.
    static void SetConsoleDetail(bool shown);
    // The frame number the compact form shows (the engine sets it each frame).
    static void SetFrameNumber(int frame);
    // The compact form of one entry, as the default writer prints it.
    static std::string ConsoleLine(LogType type, const std::string& message, const std::string& stack = {});

    // Delivers messages queued by other threads; main thread only.
    static void FlushThreaded();
    // The thread whose messages reach the handlers at once.
    static void SetMainThread();
    static bool IsMainThread() {
        const char* main = log_detail::g_mainThread.load(std::memory_order_relaxed);
        return main ? main == &log_detail::t_threadMarker : IsMainThreadFirst();
    }

    // Back to defaults: no handlers, default slot, filter Log (not exceptions
    // only), enabled, no echo.
    static void ResetForTests();

private:
    // Before the log state exists (it names the main thread).
    static bool IsMainThreadFirst();
};

}  // namespace engine
