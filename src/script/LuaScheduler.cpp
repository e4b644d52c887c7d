/*
 * Runs delayed calls and sleeping coroutines for one Lua state and offers them to scripts as the
 * Timer table. The Timer functions reach the scheduler through a shared pointer, which Detach
 * nulls so that functions still held by scripts raise an error instead of using it. Tick advances
 * the clock and the frame count, calls the due timers, then resumes the due coroutines. A callback
 * may add or cancel timers, close the state or destroy the scheduler, so Tick works on snapshots
 * and checks again after each call.
 */
#include "script/LuaScheduler.h"

#include "script/Class.h"
#include "script/CoroutineNesting.h"
#include "script/CxxObject.h"
#include "script/StackGuard.h"

#include <algorithm>
#include <cmath>

namespace script {

struct LuaScheduler::Link {
    std::shared_ptr<LuaScheduler*> scheduler;  // null inside once detached
};

template <>
inline constexpr CxxKind kCxxKind<LuaScheduler::Link>{"timer link"};

namespace {

LuaScheduler* Sched(lua_State* L) {
    auto* link = UpvalueCxx<LuaScheduler::Link>(L, 1);
    LuaScheduler* s = *link->scheduler;
    if (!s) luaL_error(L, "Timer: the Lua state is closing");
    return s;
}

double CheckDelay(lua_State* L, int idx, const char* fn) {
    if (lua_type(L, idx) != LUA_TNUMBER) {
        luaL_error(L, "Timer.%s: bad argument #%d (number expected, got %s)", fn, idx, luaL_typename(L, idx));
    }
    double d = lua_tonumber(L, idx);
    // Written as a negation so that NaN is refused too.
    if (!(d >= 0) || std::isinf(d))
        luaL_error(L, "Timer.%s: bad argument #%d (a delay of 0 or more expected)", fn, idx);
    return d;
}

void CheckFunction(lua_State* L, int idx, const char* fn) {
    if (!lua_isfunction(L, idx)) {
        luaL_error(L, "Timer.%s: bad argument #%d (function expected, got %s)", fn, idx, luaL_typename(L, idx));
    }
}

int64_t OptCount(lua_State* L, int idx, const char* fn) {
    // A negative count never reaches 0 in Tick, so the timer repeats until it is stopped.
    if (lua_isnoneornil(L, idx)) return -1;
    if (lua_type(L, idx) != LUA_TNUMBER || lua_tonumber(L, idx) < 1) {
        luaL_error(L, "Timer.%s: bad argument #%d (a count of 1 or more expected)", fn, idx);
    }
    return static_cast<int64_t>(lua_tonumber(L, idx));
}

int AddCommon(lua_State* L, LuaScheduler* s, const char* name, bool repeat, bool frames) {
    double delay = CheckDelay(L, 1, name);
    if (frames) delay = std::floor(delay);
    CheckFunction(L, 2, name);
    const int64_t count = repeat ? OptCount(L, 3, name) : 1;
    // EveryFrames(0.5, f) is floored to 0 and raised to 1, a call on each frame.
    if (repeat && delay <= 0 && frames) delay = 1;
    const int id = s->AddTimer(delay, delay, count, frames, LuaRef(L, 2));
    lua_pushinteger(L, id);
    return 1;
}

int TimerAfter(lua_State* L, LuaScheduler* s) { return AddCommon(L, s, "After", false, false); }
int TimerEvery(lua_State* L, LuaScheduler* s) { return AddCommon(L, s, "Every", true, false); }
int TimerAfterFrames(lua_State* L, LuaScheduler* s) { return AddCommon(L, s, "AfterFrames", false, true); }
int TimerEveryFrames(lua_State* L, LuaScheduler* s) { return AddCommon(L, s, "EveryFrames", true, true); }

int TimerCancel(lua_State* L, LuaScheduler* s) {
    lua_pushboolean(L, lua_type(L, 1) == LUA_TNUMBER && s->Cancel(static_cast<int>(lua_tointeger(L, 1))));
    return 1;
}

int TimerStart(lua_State* L, LuaScheduler* s) {
    CheckFunction(L, 1, "Start");
    if (!CoroutineNesting::HasRoom()) return luaL_error(L, "Timer.Start: %s", CoroutineNesting::kTooDeep);
    // Start(f, a, b) gives nargs 2: the thread goes below f, a and b, those three move to co, and
    // L keeps the thread as the result.
    const int nargs = lua_gettop(L) - 1;
    lua_State* co = lua_newthread(L);
    lua_insert(L, 1);  // keep the thread below its function and arguments
    lua_xmove(L, co, nargs + 1);
    s->Resume(co, nargs);
    lua_settop(L, 1);
    return 1;
}

int WaitCommon(lua_State* L, LuaScheduler* s, const char* name, bool frames) {
    double delay = CheckDelay(L, 1, name);
    if (lua_pushthread(L)) {
        lua_pop(L, 1);
        return luaL_error(L, "Timer.%s must be called inside a coroutine (use Timer.Start)", name);
    }
    lua_pop(L, 1);
    if (frames) delay = std::max(1.0, std::floor(delay));
    s->AddWait(L, delay, frames);
    return lua_yield(L, 0);  // its -1 passes through the boundary as any result
}

int TimerWait(lua_State* L, LuaScheduler* s) { return WaitCommon(L, s, "Wait", false); }
int TimerWaitFrames(lua_State* L, LuaScheduler* s) { return WaitCommon(L, s, "WaitFrames", true); }

int TimerNow(lua_State* L, LuaScheduler* s) {
    lua_pushnumber(L, s->Now());
    return 1;
}
int TimerFrameNo(lua_State* L, LuaScheduler* s) {
    lua_pushnumber(L, static_cast<lua_Number>(s->Frame()));
    return 1;
}

// Each Timer function: the link checked, then the body inside the binder's
// one exception boundary (its own errors are plain Lua errors).
template <int (*Body)(lua_State*, LuaScheduler*)>
int Entry(lua_State* L) {
    // Stays outside the guarded body: luaL_error leaves this function at once, and no C++ object
    // that needs destruction is alive yet.
    LuaScheduler* s = Sched(L);
    detail::CallSite site;
    site.name = "Timer";
    site.first = 1;
    return detail::Guarded(L, site, [L, s] { return Body(L, s); });
}

}  // namespace

LuaScheduler::LuaScheduler(lua_State* L) : m_L(L) {}

// A running Tick holds its own share of m_alive, so it can still read the false after this object
// is gone.
LuaScheduler::~LuaScheduler() {
    *m_alive = false;
    Detach();
}

void LuaScheduler::Install() {
    StackGuard guard(m_L);
    detail::PushNamedTable(m_L, "Timer");
    const luaL_Reg fns[] = {{"After", &Entry<&TimerAfter>},
                            {"Every", &Entry<&TimerEvery>},
                            {"AfterFrames", &Entry<&TimerAfterFrames>},
                            {"EveryFrames", &Entry<&TimerEveryFrames>},
                            {"Cancel", &Entry<&TimerCancel>},
                            {"Start", &Entry<&TimerStart>},
                            {"Wait", &Entry<&TimerWait>},
                            {"WaitFrames", &Entry<&TimerWaitFrames>},
                            {"Now", &Entry<&TimerNow>},
                            {"Frame", &Entry<&TimerFrameNo>},
                            {nullptr, nullptr}};
    // One link is upvalue 1 of each closure. While a closure is on top, the stack is table, link,
    // closure, hence the -3 below.
    NewCxx<Link>(m_L)->scheduler = m_handle;
    const int link = lua_gettop(m_L);
    for (const luaL_Reg* r = fns; r->name; ++r) {
        lua_pushvalue(m_L, link);
        lua_pushcclosure(m_L, r->func, 1);
        lua_setfield(m_L, -3, r->name);
    }
    lua_pop(m_L, 2);
}

void LuaScheduler::Detach() {
    *m_handle = nullptr;
    Clear();
}

void LuaScheduler::Clear() {
    m_timers.clear();
    m_waits.clear();
}

int LuaScheduler::AddTimer(double delay, double interval, int64_t count, bool frames, LuaRef fn) {
    const int id = m_nextId++;
    // Made during a tick: never due before the next one.
    const double base = frames ? static_cast<double>(m_frame) : m_now;
    double due = base + delay;
    // A due time just above m_now holds the call back until the clock has moved; a tick with dt 0
    // does not fire it.
    if (m_ticking && !frames && delay <= 0) due = std::nextafter(m_now, 1e300);
    if (frames && delay < 1) due = base + 1;
    m_timers.push_back({id, due, interval, count, frames, std::move(fn)});
    return id;
}

// Marks the timer and leaves the erasing to Tick, after its callbacks. A timer on its last call is
// marked before that call, so cancelling itself there returns false.
bool LuaScheduler::Cancel(int id) {
    for (Timer& t : m_timers) {
        if (t.id == id && !t.cancelled) {
            t.cancelled = true;
            return true;
        }
    }
    return false;
}

void LuaScheduler::AddWait(lua_State* co, double delay, bool frames) {
    // The reference keeps the coroutine from being collected while the raw co pointer is stored
    // beside it.
    lua_pushthread(co);
    LuaRef thread(co, -1);
    lua_pop(co, 1);
    double due = frames ? static_cast<double>(m_frame) + delay : m_now + delay;
    // Tick scans the waits after the timer callbacks, so a Wait(0) begun in a callback would
    // otherwise be resumed in the same tick.
    if (!frames && delay <= 0) due = std::nextafter(m_now, 1e300);
    m_waits.push_back({std::move(thread), co, due, frames});
}

bool LuaScheduler::IsDue(double due, bool frames) const {
    return frames ? due <= static_cast<double>(m_frame) : due <= m_now;
}

void LuaScheduler::Resume(lua_State* co, int nargs) {
    int status;
    {
        CoroutineNesting::Scope nested;
        status = lua_resume(co, nargs);
    }
    if (status == 0 || status == LUA_YIELD) {
        if (status == 0) lua_settop(co, 0);
        return;
    }
    // A failed coroutine keeps its stack, so the traceback has to be taken before the stack is
    // cleared.
    ReportScriptError(co, TracebackOf(co, 0));
    lua_settop(co, 0);
}

void LuaScheduler::Tick(float dt) {
    if (m_ticking) return;
    m_ticking = true;
    // A negative or NaN dt counts as 0, so the clock never runs back.
    m_now += std::max(0.0f, dt);
    ++m_frame;
    // Both are own copies, as a callback can end either: life tells whether Lua may still be used,
    // self whether the members may.
    std::shared_ptr<StateLife> life = LifeOf(m_L);
    const std::shared_ptr<bool> self = m_alive;

    // Timers due now: timed ones earliest first, then frame ones by frame;
    // ties in the order they were made.
    std::vector<int> due;
    // Ids are collected rather than iterators, since a callback can grow or clear m_timers.
    for (const Timer& t : m_timers) {
        if (!t.cancelled && IsDue(t.due, t.frames)) due.push_back(t.id);
    }
    std::sort(due.begin(), due.end(), [this](int a, int b) {
        auto find = [this](int id) {
            return std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
        };
        auto ta = find(a), tb = find(b);
        if (ta->frames != tb->frames) return !ta->frames;
        return ta->due != tb->due ? ta->due < tb->due : a < b;
    });
    for (int id : due) {
        if (!life->alive) break;
        auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
        if (it == m_timers.end() || it->cancelled) continue;
        // The function is copied because a callback may move or destroy the entry. For the same
        // reason the entry is brought up to date before the call, and the iterator is not used
        // after it.
        LuaRef fn = it->fn;
        if (it->remaining > 0) --it->remaining;
        const bool last = it->remaining == 0;
        if (last)
            it->cancelled = true;
        else
            it->due += it->frames ? std::max(1.0, it->interval) : (it->interval > 0 ? it->interval : 0);
        // Missed calls are dropped, not caught up: with interval 1, due 5 and m_now 7.5, due
        // becomes 6, then just above 7.5, which gives one call once the clock moves.
        if (!it->frames && !last && it->due <= m_now) it->due = std::nextafter(m_now, 1e300);
        // Only a boolean false stops a repeating timer.
        std::optional<std::optional<bool>> more = fn.CallResult<std::optional<bool>>();
        if (!*self) return;
        // An outer empty value means that the call failed or its result did not convert, so a
        // script error does not stop a repeating timer.
        if (more && *more && !**more) Cancel(id);
    }
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const Timer& t) { return t.cancelled; }),
                   m_timers.end());

    // Waiting coroutines.
    std::vector<Wait> ready;
    // Due waits leave m_waits before the first resume, so a coroutine that waits again joins the
    // list for a later tick without disturbing this pass.
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        if (IsDue(it->due, it->frames)) {
            ready.push_back(std::move(*it));
            it = m_waits.erase(it);
        } else {
            ++it;
        }
    }
    for (Wait& w : ready) {
        if (!life->alive) break;
        // The reference is tested first, as co dangles once the state is closed. A coroutine that
        // a script has already run to its end is no longer yielded and is skipped.
        if (!w.thread.IsValid() || lua_status(w.co) != LUA_YIELD) continue;
        Resume(w.co, 0);
        if (!*self) return;
    }
    m_ticking = false;
}

}  // namespace script
