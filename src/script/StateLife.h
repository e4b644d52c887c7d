#pragma once
// What outlives a Lua state: a small shared record that says whether the
// state still runs. Every reference into a state (script::LuaRef) and every
// callback made from a Lua function holds it, so use after close or rebuild
// is refused rather than touching freed memory. The record also carries the
// state's error hook.

#include "script/CallbackWatch.h"
#include "script/Lua.h"

#include <functional>
#include <memory>
#include <string>

namespace script {

struct StateLife {
    lua_State* main = nullptr;
    bool alive = true;
    // Receives every script error as one text with the script call stack.
    std::function<void(const std::string&)> errorHook;
    // Calls from C++ into this state now running (see BusyScope); a close
    // asked for meanwhile waits for the outermost one to return.
    int busy = 0;
    bool closePending = false;
    // Times the outermost of those calls, when the state has a limit.
    CallbackWatch* watch = nullptr;
};

namespace detail {
// lua_close, and the state's memory budget after it (MemoryBudget.h).
void CloseState(lua_State* L);
}  // namespace detail

// Marks a call from C++ into the state. Closing the state while Lua code
// runs below would free the stack under it: the close then happens when the
// outermost scope ends. The registry keeps the record alive until then.
class BusyScope {
public:
    explicit BusyScope(StateLife* life) : m_life(life) {
        if (m_life->busy++ == 0 && m_life->watch) m_life->watch->Enter();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() {
        if (--m_life->busy != 0) return;
        if (m_life->watch) m_life->watch->Leave();
        if (m_life->closePending) {
            m_life->closePending = false;
            detail::CloseState(m_life->main);  // may free the record: not touched after
        }
    }

private:
    StateLife* m_life;
};

// The record of the state L belongs to, made on first use (for a state the
// binder did not create, L must be its main thread then). Closing the state
// marks it dead, whoever closes it.
std::shared_ptr<StateLife> LifeOf(lua_State* L);
// Marks the state dead ahead of lua_close.
void MarkClosed(lua_State* L);

// Reports a script error through the state's error hook (the engine log when
// there is none).
void ReportScriptError(lua_State* L, const std::string& text);

// lua_pcall with a traceback handler. On error the message with the call
// stack goes to ReportScriptError (or to *error when given), nothing is left
// on the stack and the status is returned.
int PCall(lua_State* L, int nargs, int nresults, std::string* error = nullptr);

// luaL_ref for a slot read on every call: the slot is moved into the
// registry's array part (a forced rehash, in time linear in the registry's
// size), where a read indexes an array whatever else the state keeps in
// the registry. For a few slots per state, made once.
int RefInArrayPart(lua_State* L);

// The message handler PCall uses: the error text followed by the stack.
int TracebackHandler(lua_State* L);
// Pushes that handler (one function object per state, not one per call).
void PushTracebackHandler(lua_State* L);
// The same text for an error raised inside coroutine co.
std::string TracebackOf(lua_State* co, int level);

}  // namespace script
