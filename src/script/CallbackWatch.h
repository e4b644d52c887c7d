#pragma once
// Stops a call from C++ into a Lua state that runs longer than a limit, so a
// downloaded script that loops forever raises a script error instead of
// hanging the client. The outermost call into the state (BusyScope) counts
// itself (no clock read per call); a watcher thread that sees the same call
// running past the limit sets a count hook, the one thing the interpreter lets another thread do to a running state,
// and the hook raises the error on the state's own thread, naming the
// function the call started in. The hook stays set until that outermost call
// returns, so a script's own pcall cannot swallow the stop.
//
// Compiled traces never return to the hook, so a watched state runs in the
// interpreter only (the JIT is switched off).

#include "script/Lua.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace script {

class CallbackWatch {
public:
    // L: the main state; seconds > 0.
    CallbackWatch(lua_State* L, double seconds);
    ~CallbackWatch();
    CallbackWatch(const CallbackWatch&) = delete;
    CallbackWatch& operator=(const CallbackWatch&) = delete;

    // The outermost call into the state begins / returned (its thread only).
    // Inline: every call from C++ into a watched state passes here.
    void Enter() {
        // No clock here: the watcher times each call by its number. Only this
        // thread writes the number, so a plain increment does.
        m_call.store(m_call.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        m_running.store(true, std::memory_order_release);
    }
    void Leave() {
        m_running.store(false, std::memory_order_release);
        if (m_armed.load(std::memory_order_acquire)) [[unlikely]]
            Disarm();
    }

    double Seconds() const { return m_seconds; }

private:
    // Takes the hook away after a call the watcher stopped.
    void Disarm();
    static void Hook(lua_State* L, lua_Debug* ar);
    void Run();
    bool Expired() const;

    lua_State* m_L;
    double m_seconds;
    std::chrono::steady_clock::duration m_limit;
    // Written by the state's thread, read by the watcher.
    std::atomic<bool> m_running{false};
    std::atomic<uint64_t> m_call{0};
    // The number of the call the watcher found past the limit (0: none yet).
    std::atomic<uint64_t> m_expiredCall{0};
    // lua_sethook from both threads goes through this lock.
    std::mutex m_hookMutex;
    std::atomic<bool> m_armed{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace script
