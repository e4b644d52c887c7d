#include "script/CallbackWatch.h"

#include <algorithm>
#include <cstring>

namespace script {

namespace {

char kWatchKey;

// Once stopped, the hook fires at every instruction until the outermost
// call returns: each pcall the script wraps around its loop then ends with
// the error at the first instruction after it, so no nesting holds it.
constexpr int kRefireInstructions = 1;

}  // namespace

CallbackWatch::CallbackWatch(lua_State* L, double seconds)
    : m_L(L),
      m_seconds(seconds),
      m_limit(std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))) {
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    lua_pushlightuserdata(L, &kWatchKey);
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    m_thread = std::thread([this] { Run(); });
}

CallbackWatch::~CallbackWatch() {
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = true;
    }
    m_stopCv.notify_one();
    m_thread.join();
    std::lock_guard<std::mutex> lock(m_hookMutex);
    lua_sethook(m_L, nullptr, 0, 0);
    lua_pushlightuserdata(m_L, &kWatchKey);
    lua_pushnil(m_L);
    lua_rawset(m_L, LUA_REGISTRYINDEX);
}

void CallbackWatch::Disarm() {
    std::lock_guard<std::mutex> lock(m_hookMutex);
    lua_sethook(m_L, nullptr, 0, 0);
    m_armed.store(false, std::memory_order_release);
}

bool CallbackWatch::Expired() const {
    return m_running.load(std::memory_order_acquire) &&
           m_call.load(std::memory_order_relaxed) == m_expiredCall.load(std::memory_order_acquire);
}

void CallbackWatch::Run() {
    // A call is timed from when the watcher first sees it running, at most
    // one poll after it began, and stopped at the first poll past the limit
    // from there: never early, and at most two polls (a quarter of the
    // limit, at most a quarter second) late.
    const auto poll = std::clamp<std::chrono::steady_clock::duration>(m_limit / 8, std::chrono::milliseconds(5),
                                                                      std::chrono::milliseconds(125));
    bool seen = false;
    uint64_t seenCall = 0;
    std::chrono::steady_clock::time_point seenAt;
    std::unique_lock<std::mutex> stopLock(m_stopMutex);
    while (!m_stopCv.wait_for(stopLock, poll, [this] { return m_stop; })) {
        if (m_armed.load(std::memory_order_acquire)) continue;
        if (!m_running.load(std::memory_order_acquire)) {
            seen = false;
            continue;
        }
        const uint64_t call = m_call.load(std::memory_order_relaxed);
        const auto now = std::chrono::steady_clock::now();
        if (!seen || call != seenCall) {
            seen = true;
            seenCall = call;
            seenAt = now;
            continue;
        }
        if (now - seenAt < m_limit) continue;
        std::lock_guard<std::mutex> lock(m_hookMutex);
        // Checked again under the lock: the call may have returned meanwhile
        // (then the hook finds nothing expired and takes itself away).
        if (!m_running.load(std::memory_order_acquire) || m_call.load(std::memory_order_relaxed) != call) continue;
        m_expiredCall.store(call, std::memory_order_release);
        lua_sethook(m_L, &CallbackWatch::Hook, LUA_MASKCOUNT, 1);
        m_armed.store(true, std::memory_order_release);
    }
}

void CallbackWatch::Hook(lua_State* L, lua_Debug*) {
    lua_pushlightuserdata(L, &kWatchKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* self = static_cast<CallbackWatch*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!self) return;
    {
        std::lock_guard<std::mutex> lock(self->m_hookMutex);
        if (!self->Expired()) {
            lua_sethook(L, nullptr, 0, 0);
            self->m_armed.store(false, std::memory_order_release);
            return;
        }
        lua_sethook(L, &CallbackWatch::Hook, LUA_MASKCOUNT, kRefireInstructions);
    }
    // Names the function the call started in: the lowest Lua frame.
    lua_Debug ar;
    lua_Debug first;
    bool found = false;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "S", &ar) && std::strcmp(ar.what, "C") != 0) {
            first = ar;
            found = true;
        }
    }
    const double seconds = self->m_seconds;
    if (found)
        luaL_error(L, "the script call into %s:%d ran longer than %f s and was stopped (script_callback_seconds)",
                   first.short_src, first.linedefined, seconds);
    luaL_error(L, "a script call ran longer than %f s and was stopped (script_callback_seconds)", seconds);
}

}  // namespace script
