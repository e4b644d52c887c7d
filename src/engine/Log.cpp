/*
 * Passes each allowed message to the handler slot and then to the message handlers. Write does
 * both on the main thread; other threads run the slot themselves and queue a copy, which
 * FlushThreaded hands to the handlers. With no slot set, DefaultWrite applies the console levels
 * and prints a plain or compact entry. All of this shares one LogState: the slot and the queue
 * each have a mutex and the settings are atomics, but the handler list and the delivery depth have
 * no lock and must be touched on the main thread only.
 */
#include "engine/Log.h"

#include "engine/ConsoleLevels.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace log_detail {
// Both are constant-initialised, so static initialisers in other files can already ask which
// thread is the main one.
constinit thread_local const char t_threadMarker = 0;
constinit std::atomic<const char*> g_mainThread{nullptr};
}  // namespace log_detail

namespace {

struct Entry {
    Log::HandlerId id;
    // Null marks a handler removed during a delivery: it is skipped, then erased when the
    // outermost delivery ends.
    std::shared_ptr<Log::MessageReceived> fn;  // shared so a call survives vector growth
};

struct Queued {
    LogType type;
    std::string message;
    std::string stack;
};

// Deeper re-entry than this is a handler that logs on every message; the
// extra messages still reach the handler slot.
constexpr int kMaxDepth = 8;

// Null until the log state first exists; that thread is then the main one.
using log_detail::g_mainThread;
using log_detail::t_threadMarker;
// Relaxed order is enough, as the pointer is only compared and never followed to other data.
void SetMainThreadHere() { g_mainThread.store(&t_threadMarker, std::memory_order_relaxed); }

// Filter value past every LogType: only Exception passes.
constexpr int kExceptionsOnly = static_cast<int>(LogType::Exception) + 1;

struct LogState {
    // Recursive because a slot handler that logs re-enters CallSlot on the same thread.
    std::recursive_mutex slotMutex;
    Log::Handler slot;
    std::vector<Entry> handlers;
    Log::HandlerId nextId = 1;
    int depth = 0;
    bool removedDuringDelivery = false;
    // Read by any thread that logs: a LogType, or kExceptionsOnly.
    std::atomic<int> filter{static_cast<int>(LogType::Log)};
    std::atomic<bool> enabled{true};
    std::atomic<bool> echoStdout{false};
    // The console form of the default writer (see SetConsoleStyle).
    std::atomic<bool> compact{false};
    std::atomic<bool> colour{false};
    std::atomic<int> consoleLeast{0};
    std::atomic<bool> consoleDetail{true};
    std::atomic<int> frame{0};
    LogState() { SetMainThreadHere(); }
    std::mutex queueMutex;
    std::vector<Queued> queued;
};

LogState& S() {
    static LogState s;
    return s;
}

// Lowest 0 (Log) to highest 4 (Exception).
int Severity(LogType type) {
    // The enum's own numbers cannot serve here, as they do not follow severity: Error is 0 and Log
    // is 3.
    switch (type) {
        case LogType::Log:
            return 0;
        case LogType::Warning:
            return 1;
        case LogType::Assert:
            return 2;
        case LogType::Error:
            return 3;
        case LogType::Exception:
            return 4;
    }
    return 0;
}

// "YYYY/MM/DD HH:MM:SS -> Word: " as the system's own log lines begin: the
// length of the date and of the whole prefix, or 0.
size_t DatedPrefix(const std::string& m, size_t& dateLen) {
    constexpr size_t kDate = 19;
    if (m.size() < kDate + 4 || m.compare(kDate, 4, " -> ") != 0) return 0;
    for (size_t i = 0; i < kDate; ++i) {
        const char c = m[i];
        const bool digit = c >= '0' && c <= '9';
        // Slashes belong at 4 and 7, a space at 10, colons at 13 and 16, and digits everywhere
        // else.
        if ((i == 4 || i == 7) ? c != '/' : i == 10 ? c != ' ' : (i == 13 || i == 16) ? c != ':' : !digit) return 0;
    }
    const size_t colon = m.find(": ", kDate + 4);
    // The word starts at 23 and may have nine characters, the length of "Exception"; a later ": "
    // belongs to the message. For "Error" the colon is at 28 and the result is 30.
    if (colon == std::string::npos || colon > kDate + 4 + 9) return 0;
    dateLen = kDate;
    return colon + 2;
}

void DefaultWrite(LogType logged, const std::string& message, const std::string& stack) {
    LogState& s = S();
    const ConsoleLevels::Shown shown = ConsoleLevels::Apply(logged, message);
    const LogType type = shown.type;
    // The threshold is held against the type to be shown, which can differ from the one logged.
    if (Severity(type) < s.consoleLeast.load() || (shown.detail && !s.consoleDetail.load())) return;
    const std::string text = s.compact.load() ? Log::ConsoleLine(type, message, stack)
                                              : "[" + std::string(LogTypeName(type)) + "] " + message + "\n" +
                                                    (stack.empty() ? std::string() : stack + "\n");
    // Needed besides slotMutex, because Deliver and direct callers of the default handler arrive
    // without that lock.
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    // One stream only, so a console that joins both shows each line once.
    std::FILE* out = s.echoStdout ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

void CallSlot(LogType type, const std::string& message, const std::string& stack) {
    LogState& s = S();
    // Held through the call, so the slot handles one thread's message at a time and no other
    // thread can swap it meanwhile.
    std::lock_guard<std::recursive_mutex> lock(s.slotMutex);
    if (s.slot)
        s.slot(type, message, stack);
    else
        DefaultWrite(type, message, stack);
}

void Deliver(LogType type, const std::string& message, const std::string& stack) {
    LogState& s = S();
    if (s.depth >= kMaxDepth) return;
    ++s.depth;
    // Handlers added during this delivery wait for the next message.
    size_t n = s.handlers.size();
    for (size_t i = 0; i < n && i < s.handlers.size(); ++i) {
        // This copy also keeps a handler alive that removes itself while it runs.
        std::shared_ptr<Log::MessageReceived> fn = s.handlers[i].fn;
        if (!fn) continue;
        // An exception escaping here would skip the remaining handlers and leave depth raised;
        // eight such leaks would stop delivery altogether.
        try {
            (*fn)(message, stack, type);
        } catch (const std::exception& e) {
            // Reported straight to the default writer, since Write would deliver the report to the
            // throwing handler again.
            DefaultWrite(LogType::Exception, std::string("log handler threw: ") + e.what(), {});
        } catch (...) {
            DefaultWrite(LogType::Exception, "log handler threw", {});
        }
    }
    --s.depth;
    // Only the outermost delivery may erase, because outer loops still index into the list.
    if (s.depth == 0 && s.removedDuringDelivery) {
        s.removedDuringDelivery = false;
        std::erase_if(s.handlers, [](const Entry& e) { return !e.fn; });
    }
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

bool Log::IsLogTypeAllowed(LogType type) {
    LogState& s = S();
    if (!s.enabled.load()) return false;
    const int filter = s.filter.load();
    // Exceptions pass any filter, but not the off switch tested above.
    if (type == LogType::Exception) return true;
    if (filter == kExceptionsOnly) return false;
    if (filter == static_cast<int>(LogType::Exception)) return true;
    // Lower numbers pass: a filter of Warning (2) lets Error (0) and Assert (1) through and stops
    // Log (3).
    return static_cast<int>(type) <= filter;
}

void Log::Write(LogType type, const std::string& message, const std::string& stackTrace) {
    if (!IsLogTypeAllowed(type)) return;
    CallSlot(type, message, stackTrace);
    if (!IsMainThread()) {
        std::lock_guard<std::mutex> lock(S().queueMutex);
        S().queued.push_back({type, message, stackTrace});
        return;
    }
    Deliver(type, message, stackTrace);
}

Log::HandlerId Log::AddLogMessageReceived(MessageReceived handler) {
    // Calling an empty function would throw on each message, so it is refused with the unused id
    // 0.
    if (!handler) return 0;
    LogState& s = S();
    HandlerId id = s.nextId++;
    s.handlers.push_back({id, std::make_shared<MessageReceived>(std::move(handler))});
    return id;
}

bool Log::RemoveLogMessageReceived(HandlerId id) {
    LogState& s = S();
    for (auto it = s.handlers.begin(); it != s.handlers.end(); ++it) {
        // An emptied entry counts as gone, so removing the same id twice returns false the second
        // time.
        if (it->id != id || !it->fn) continue;
        if (s.depth > 0) {
            it->fn.reset();  // compacted once delivery ends
            s.removedDuringDelivery = true;
        } else {
            s.handlers.erase(it);
        }
        return true;
    }
    return false;
}

void Log::SetLogHandler(Handler handler) {
    std::lock_guard<std::recursive_mutex> lock(S().slotMutex);
    S().slot = std::move(handler);
}

Log::Handler Log::GetDefaultLogHandler() { return &DefaultWrite; }

void Log::SetFilterLogType(LogType type) { S().filter = static_cast<int>(type); }
LogType Log::GetFilterLogType() {
    const int filter = S().filter.load();
    return filter == kExceptionsOnly ? LogType::Exception : static_cast<LogType>(filter);
}
void Log::SetExceptionsOnly() { S().filter = kExceptionsOnly; }
bool Log::IsExceptionsOnly() { return S().filter.load() == kExceptionsOnly; }
void Log::SetLogEnabled(bool enabled) { S().enabled = enabled; }
bool Log::GetLogEnabled() { return S().enabled; }
void Log::SetEchoToStdout(bool echo) { S().echoStdout = echo; }

void Log::SetConsoleStyle(bool compact, bool colour) {
    S().compact = compact;
    S().colour = colour;
}
// Stored as a severity from 0 to 4, not as the enum's number, to match the test in DefaultWrite.
void Log::SetConsoleLevel(LogType least) { S().consoleLeast = Severity(least); }
void Log::SetConsoleDetail(bool shown) { S().consoleDetail = shown; }
void Log::SetFrameNumber(int frame) { S().frame = frame; }

std::string Log::ConsoleLine(LogType type, const std::string& message, const std::string& stack) {
    LogState& s = S();
    const bool colour = s.colour.load();
    const char* on = "";
    if (colour) {
        if (type == LogType::Error || type == LogType::Exception)
            on = "\x1b[31m";
        else if (type == LogType::Warning)
            on = "\x1b[33m";
        else if (type == LogType::Assert)
            on = "\x1b[35m";
    }
    std::string body = message;
    // The level is said once: the system's own "-> Word:" after its date goes.
    size_t dateLen = 0;
    // For the word "Error", characters 19 to 29 (" -> Error: ") shrink to one space.
    if (const size_t prefix = DatedPrefix(body, dateLen)) body = body.substr(0, dateLen) + " " + body.substr(prefix);
    auto trim = [](std::string& t) {
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    };
    // Trimmed before the stack is added, so the message's own line end leaves no blank line
    // between them, and again afterwards for the stack's end.
    trim(body);
    if (!stack.empty()) body += "\n" + stack;
    trim(body);
    char head[48];
    // Padding lines the messages up; even an 11-character frame number needs only 23 of the 48
    // bytes, plus the terminator.
    std::snprintf(head, sizeof head, "%-9s f%-6d ", LogTypeName(type), s.frame.load());
    // The reset code is added only where a colour was begun.
    std::string line = std::string(on) + head + body + (*on ? "\x1b[0m" : "") + "\n";
    return line;
}

void Log::FlushThreaded() {
    if (!IsMainThread()) return;
    std::vector<Queued> batch;
    {
        std::lock_guard<std::mutex> lock(S().queueMutex);
        if (S().queued.empty()) return;
        // Taking the whole batch lets the handlers run without the lock, so threads that log
        // meanwhile need not wait; their messages stay for the next flush.
        batch.swap(S().queued);
    }
    // Calls Deliver and not Write, because these messages passed the filter and the slot when they
    // were logged.
    for (auto& q : batch) Deliver(q.type, q.message, q.stack);
}

// The state is created first because its constructor also names the main thread and, run later,
// would override this choice.
void Log::SetMainThread() {
    (void)S();
    SetMainThreadHere();
}
// Creating the state names the calling thread, so the first thread to ask becomes the main one.
bool Log::IsMainThreadFirst() {
    (void)S();
    return g_mainThread.load(std::memory_order_relaxed) == &t_threadMarker;
}

void Log::ResetForTests() {
    LogState& s = S();
    {
        std::lock_guard<std::recursive_mutex> lock(s.slotMutex);
        s.slot = nullptr;
    }
    // When called from a handler, Deliver is still walking the list, so entries are emptied now
    // and erased when it ends. nextId is not set back, so an old id cannot match a new handler.
    if (s.depth > 0) {
        for (auto& e : s.handlers) e.fn.reset();
        s.removedDuringDelivery = true;
    } else {
        s.handlers.clear();
    }
    s.filter = static_cast<int>(LogType::Log);
    s.enabled = true;
    s.echoStdout = false;
    s.compact = false;
    s.colour = false;
    s.consoleLeast = 0;
    s.consoleDetail = true;
    s.frame = 0;
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        s.queued.clear();
    }
    SetMainThreadHere();
}

}  // namespace engine
