#pragma once
// The scripts' timers and waits, resumed by the per-frame tick of the Lua
// server. Script side (the global table `Timer`):
//
//   local id = Timer.After(1.5, fn)           -- once, after 1.5 s (scaled time)
//   local id = Timer.Every(0.5, fn [, count]) -- repeats; count runs (nil: forever);
//                                             -- fn returning false stops it
//   Timer.AfterFrames(3, fn); Timer.EveryFrames(1, fn [, count])
//   Timer.Cancel(id)                          -- true when it was pending
//   local co = Timer.Start(fn, ...)           -- runs fn as a coroutine at once
//   Timer.Wait(2)                             -- inside a coroutine: resume after 2 s
//   Timer.WaitFrames(1)                       -- ... in the next frame
//   Timer.Now(), Timer.Frame()                -- the scheduler's clock and tick count
//
// A timer or wait that falls due during a tick runs in that tick; one made
// while a tick runs is due in a later tick at the earliest. Errors go to the
// state's error hook and never stop other timers.

#include "script/LuaRef.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace script {

class LuaScheduler {
public:
    explicit LuaScheduler(lua_State* L);
    ~LuaScheduler();
    LuaScheduler(const LuaScheduler&) = delete;
    LuaScheduler& operator=(const LuaScheduler&) = delete;

    // Installs the `Timer` table bound to this scheduler.
    void Install();
    // Advances the clock by dt seconds and one frame, runs what fell due.
    void Tick(float dt);
    // Drops every timer and wait (before the state closes).
    void Clear();
    // Cuts the script functions off this object (before the state closes or
    // this object goes): they then refuse to run.
    void Detach();

    double Now() const { return m_now; }
    int64_t Frame() const { return m_frame; }
    size_t PendingTimers() const { return m_timers.size(); }
    size_t WaitingThreads() const { return m_waits.size(); }

    // Used by the script functions.
    int AddTimer(double delay, double interval, int64_t count, bool frames, LuaRef fn);
    bool Cancel(int id);
    void AddWait(lua_State* co, double delay, bool frames);
    // Runs a coroutine (a thread at idx of L's stack with its arguments
    // above) until it yields or ends; errors are reported.
    void Resume(lua_State* co, int nargs);

private:
    struct Timer {
        int id;
        double due;         // seconds on m_now, or a frame number
        double interval;    // seconds or frames
        int64_t remaining;  // -1 forever
        bool frames;
        LuaRef fn;
        bool cancelled = false;
    };
    struct Wait {
        LuaRef thread;
        lua_State* co;
        double due;
        bool frames;
    };
    bool IsDue(double due, bool frames) const;

public:
    struct Link;  // the script functions' way to this object

private:
    lua_State* m_L;
    // Shared with the functions' link, which the state owns and a script
    // may get collected early: no pointer into the state is kept here.
    std::shared_ptr<LuaScheduler*> m_handle = std::make_shared<LuaScheduler*>(this);
    double m_now = 0;
    int64_t m_frame = 0;
    int m_nextId = 1;
    bool m_ticking = false;
    // Callbacks may delete this scheduler (with its server): checked after each.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<Timer> m_timers;
    std::vector<Wait> m_waits;
};

}  // namespace script
