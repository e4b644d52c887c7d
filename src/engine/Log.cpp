#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

struct Entry {
    Log::HandlerId id;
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

// Filter value past every LogType: only Exception passes.
constexpr int kExceptionsOnly = static_cast<int>(LogType::Exception) + 1;

struct LogState {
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
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
    std::mutex queueMutex;
    std::vector<Queued> queued;
};

LogState& S() {
    static LogState s;
    return s;
}

void DefaultWrite(LogType type, const std::string& message, const std::string& stack) {
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    const char* tag = LogTypeName(type);
    // One stream only, so a console that joins both shows each line once.
    if (S().echoStdout) {
        std::fprintf(stdout, "[%s] %s\n", tag, message.c_str());
        if (!stack.empty()) std::fprintf(stdout, "%s\n", stack.c_str());
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "[%s] %s\n", tag, message.c_str());
        if (!stack.empty()) std::fprintf(stderr, "%s\n", stack.c_str());
    }
}

void CallSlot(LogType type, const std::string& message, const std::string& stack) {
    LogState& s = S();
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
        std::shared_ptr<Log::MessageReceived> fn = s.handlers[i].fn;
        if (!fn) continue;
        try {
            (*fn)(message, stack, type);
        } catch (const std::exception& e) {
            DefaultWrite(LogType::Exception, std::string("log handler threw: ") + e.what(), {});
        } catch (...) {
            DefaultWrite(LogType::Exception, "log handler threw", {});
        }
    }
    --s.depth;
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
    if (type == LogType::Exception) return true;
    if (filter == kExceptionsOnly) return false;
    if (filter == static_cast<int>(LogType::Exception)) return true;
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
    if (!handler) return 0;
    LogState& s = S();
    HandlerId id = s.nextId++;
    s.handlers.push_back({id, std::make_shared<MessageReceived>(std::move(handler))});
    return id;
}

bool Log::RemoveLogMessageReceived(HandlerId id) {
    LogState& s = S();
    for (auto it = s.handlers.begin(); it != s.handlers.end(); ++it) {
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

void Log::FlushThreaded() {
    if (!IsMainThread()) return;
    std::vector<Queued> batch;
    {
        std::lock_guard<std::mutex> lock(S().queueMutex);
        if (S().queued.empty()) return;
        batch.swap(S().queued);
    }
    for (auto& q : batch) Deliver(q.type, q.message, q.stack);
}

void Log::SetMainThread() { S().mainThread = std::this_thread::get_id(); }
bool Log::IsMainThread() { return std::this_thread::get_id() == S().mainThread; }

void Log::ResetForTests() {
    LogState& s = S();
    {
        std::lock_guard<std::recursive_mutex> lock(s.slotMutex);
        s.slot = nullptr;
    }
    if (s.depth > 0) {
        for (auto& e : s.handlers) e.fn.reset();
        s.removedDuringDelivery = true;
    } else {
        s.handlers.clear();
    }
    s.filter = static_cast<int>(LogType::Log);
    s.enabled = true;
    s.echoStdout = false;
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        s.queued.clear();
    }
    s.mainThread = std::this_thread::get_id();
}

}  // namespace engine
