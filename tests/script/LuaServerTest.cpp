// The server object: the loader hook for every load, dotted chunk names in
// error texts, the error hook with the call stack, registration spread over
// ticks with whole percentages, the timers and waits of the per-frame tick,
// the host object, closing.

#include "engine/GameObject.h"
#include "script/Class.h"
#include "script/CoroutineNesting.h"
#include "script/LuaServer.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Scripts come from the map scripts through the loader hook, and loads and errors record what the
// server asked for and reported. Init is left to the one test about registration, so the others
// use what the constructor sets up, such as Timer.
class LuaServerTest : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        log.SetQuiet(true);
        server = std::make_unique<script::LuaServer>(false);
        server->SetLoader([this](const std::string& m) -> std::optional<std::string> {
            // Recorded before the lookup, so names that are not found are listed too.
            loads.push_back(m);
            auto it = scripts.find(m);
            // An empty optional tells the server that there is no such script, which require and
            // DoFile report as "not found".
            if (it == scripts.end()) return std::nullopt;
            return it->second;
        });
        server->SetErrorHook([this](const std::string& e) { errors.push_back(e); });
    }
    void TearDown() override {
        // The hooks hold this fixture's address and the server uses the engine, so it must go
        // before either of them.
        server.reset();
        EngineHarness::TearDown();
    }
    // Asks the server each time and keeps no pointer, since some tests close or replace the
    // server.
    lua_State* L() { return server->State(); }
    // Gives 0 for a global that is missing or not a number, so a test that expects 0 doesn't prove
    // that the script set it.
    double Num(const char* global) {
        lua_getglobal(L(), global);
        double v = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        return v;
    }
    std::string Str(const char* global) {
        lua_getglobal(L(), global);
        // lua_tostring returns null for nil or a table, and a std::string cannot be built from
        // that, hence the visible substitute.
        std::string v = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "<none>";
        lua_pop(L(), 1);
        return v;
    }
    // Puts the code in the map first, so it takes the same way as any script: loader, chunk name,
    // error hook. The result is false when loading or running failed.
    bool Run(const std::string& module, const std::string& code) {
        scripts[module] = code;
        return server->DoFile(module);
    }

    std::unique_ptr<script::LuaServer> server;
    std::map<std::string, std::string> scripts;
    std::vector<std::string> loads;
    std::vector<std::string> errors;
};

TEST_F(LuaServerTest, LoaderServesMainAndModulesByDottedName) {
    scripts["a.b.c"] = "return { value = 42 }";
    ASSERT_TRUE(Run("main", "local m = require('a.b.c'); answer = m.value; again = require('a.b.c') == m"));
    EXPECT_EQ(Num("answer"), 42);
    lua_getglobal(L(), "again");
    EXPECT_TRUE(lua_toboolean(L(), -1));
    lua_pop(L(), 1);
    EXPECT_EQ(loads, (std::vector<std::string>{"main", "a.b.c"}));  // loaded once, cached
    // Calling a function that exists succeeds, here with no arguments. The refusals in other tests
    // are measured against this.
    EXPECT_TRUE(server->CallGlobal("print"));
}

TEST_F(LuaServerTest, NoFileOrNativeSearchers) {
    // A module that exists as a file next to the test must still not load.
    ASSERT_TRUE(Run("main", "ok, err = pcall(require, 'missing.mod')"));
    std::string err = Str("err");
    // Lua's file searchers add a "no file" line for each path they try. The script loader's own
    // line must be there and no such line beside it.
    EXPECT_NE(err.find("no script 'missing.mod' from the script loader"), std::string::npos) << err;
    EXPECT_EQ(err.find("no file"), std::string::npos) << err;
    lua_getglobal(L(), "package");
    lua_getfield(L(), -1, "path");
    EXPECT_STREQ(lua_tostring(L(), -1), "");
    lua_pop(L(), 2);
}

TEST_F(LuaServerTest, ErrorsCarryDottedChunkNameAndStack) {
    scripts["public.netimpl.aoievent"] = "local function inner() error('bad frame') end\nfunction Boom() inner() end";
    ASSERT_TRUE(Run("main", "require('public.netimpl.aoievent')"));
    // The error doesn't leave CallGlobal as an exception: it returns false, and the hook gets one
    // text holding the message and the stack.
    EXPECT_FALSE(server->CallGlobal("Boom"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("public.netimpl.aoievent:1: bad frame"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("in function 'inner'"), std::string::npos) << errors[0];
}

TEST_F(LuaServerTest, LoadFailuresAreReported) {
    EXPECT_FALSE(server->DoFile("nothere"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("module 'nothere' not found"), std::string::npos) << errors[0];
    // The module is found this time but doesn't compile, which must be reported differently from a
    // missing one and with the line of the mistake.
    scripts["broken"] = "x = = 1";
    EXPECT_FALSE(server->DoFile("broken"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("error loading module 'broken'"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("broken:1:"), std::string::npos) << errors[1];
}

// A minimal bound class, giving the next test an object and a class table whose metatables it can
// try to reach.
struct Probe {
    int Get() const { return 1; }
};

// Downloaded scripts run in this state: LuaJIT's one-line ways to crash the
// client or to reach the binder's tables are closed, the rest of the
// standard libraries work as usual.
TEST_F(LuaServerTest, TheLibrariesAreConfined) {
    script::Class<Probe>(L(), "Probe").Constructor<>().Method("Get", &Probe::Get);
    struct Case {
        const char* what;
        const char* code;
        const char* message;  // empty: runs without error
    };
    // Cases with an empty message check their results with assert inside the script, mostly where
    // a call must quietly give nil. In the sort case level 1 is the comparison function and level
    // 2 is table.sort, a C function.
    const Case cases[] = {
        {"ffi", "require('ffi')", "module 'ffi' not found"},
        {"a C function's upvalue swapped (crashed LuaJIT)",
         "local w = coroutine.wrap(function() return 1 end) "
         "assert(debug.setupvalue(w, 1, 42) == nil) assert(w() == 1)",
         ""},
        {"a bound function's descriptor taken", "assert(debug.getupvalue(Timer.Now, 1) == nil)", ""},
        {"a C frame's local changed (crashed LuaJIT)",
         "table.sort({3, 1, 2}, function(a, b) debug.setlocal(2, 1, 42) return a < b end)",
         "debug.setlocal: the locals of a C function cannot be changed"},
        {"a class's metatable through debug",
         "local m = debug.getmetatable(Probe()) "
         "assert(m.__name == 'Probe' and m.__gc == nil and m.__index == nil and rawequal(m, getmetatable(Probe)))",
         ""},
        {"an object given another metatable", "debug.setmetatable(Probe(), {})", "cannot change a protected metatable"},
        {"a class table's metatable removed", "debug.setmetatable(Probe, nil)", "cannot change a protected metatable"},
        {"the registry", "assert(debug.getregistry == nil)", ""},
        {"precompiled chunks refused, text still loads",
         "local f, e = loadstring(string.dump(function() return 1 end)) assert(f == nil, 'loaded') "
         "assert(e:find('wrong mode'), e) "
         "assert(load(string.dump(function() end)) == nil) assert(loadstring('return 2')() == 2) "
         "assert(load('return 3', 'x', 'b')() == 3)",
         ""},
        {"what stays",
         "local x = 1 local function f() return x end "
         "assert(select(2, debug.getupvalue(f, 1)) == 1) debug.setupvalue(f, 1, 2) assert(f() == 2) "
         "local function g() local y = 1 debug.setlocal(1, 1, 5) return y end assert(g() == 5) "
         "local mt = {} local t = setmetatable({}, mt) assert(debug.getmetatable(t) == mt) "
         "assert(debug.setmetatable(t, nil) and getmetatable(t) == nil) "
         "assert(debug.getinfo(1, 'S').what == 'main') assert(debug.traceback('x'):find('stack traceback')) "
         "assert(Probe():Get() == 1)",
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Only errors of the current case may be looked at, because the checks read the first
        // entry.
        errors.clear();
        const std::string module = "case" + std::to_string(++n);
        const bool ok = Run(module, c.code);
        if (c.message[0] == '\0') {
            EXPECT_TRUE(ok) << c.what << ": " << (errors.empty() ? "" : errors.front());
        } else {
            EXPECT_FALSE(ok) << c.what;
            // The test for empty comes first, as front() on an empty vector is undefined.
            EXPECT_TRUE(!errors.empty() && errors.front().find(c.message) != std::string::npos)
                << c.what << " gave: " << (errors.empty() ? "" : errors.front());
        }
    }
}

// Behind the confined library the binder still checks its closures' links
// (here swapped from C, the one way left to do it).
TEST_F(LuaServerTest, TimerAndLoaderLinksAreCheckedBeforeUse) {
    // Each call is wrapped in pcall and leaves its outcome in globals, so probe itself succeeds
    // and every link can be judged separately afterwards.
    ASSERT_TRUE(Run("main",
                    "function probe() nowOk, nowErr = pcall(Timer.Now) "
                    "loadOk, loadErr = pcall(require, 'other') "
                    "afterOk = pcall(Timer.After, 0, function() end) end"));
    lua_State* S = L();
    lua_getglobal(S, "Timer");
    lua_getfield(S, -1, "Now");
    lua_getglobal(S, "package");
    lua_getfield(S, -1, "loaders");
    lua_rawgeti(S, -1, 2);                  // Timer, Now, package, loaders, searcher
    // With five values on the stack, -4 is Now in slot 2. The link is pushed as the sixth value,
    // so the searcher is at -2 in the next call, which pops the link again.
    ASSERT_TRUE(lua_getupvalue(S, -4, 1));  // the timer link
    ASSERT_TRUE(lua_setupvalue(S, -2, 1));  // ... as the searcher's link
    lua_getglobal(S, "io");
    lua_getfield(S, -1, "stdout");
    // io and stdout make seven values, so -6 is slot 2, Timer.Now. The call pops the file handle.
    ASSERT_TRUE(lua_setupvalue(S, -6, 1));  // a file as Now's link
    lua_settop(S, 0);
    // The searcher's own link is garbage now; closing must not touch it.
    lua_gc(S, LUA_GCCOLLECT, 0);
    ASSERT_TRUE(server->CallGlobal("probe"));
    EXPECT_NE(Str("nowErr").find("bad binder closure: upvalue 1 is a userdata, not a timer link"), std::string::npos)
        << Str("nowErr");
    EXPECT_NE(Str("loadErr").find("bad binder closure: upvalue 1 is a timer link, not a loader link"),
              std::string::npos)
        << Str("loadErr");
    lua_getglobal(S, "afterOk");
    EXPECT_TRUE(lua_toboolean(S, -1));  // the other timer functions kept their link
    lua_pop(S, 1);
    server->Close();
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The registration functions are plain function pointers and can't capture a test's variables, so
// they record their runs here. The test that uses it clears it first.
std::vector<std::string> g_registered;
void RegA(lua_State*) { g_registered.push_back("A"); }
void RegB(lua_State*) { g_registered.push_back("B"); }
// The two ways an entry can fail: a C++ exception here and an error raised through Lua in the next
// function. Neither may stop the entries that follow.
void RegThrows(lua_State*) { throw script::Error("no such member"); }
void RegLuaError(lua_State* L) { luaL_error(L, "lua side failure"); }

TEST_F(LuaServerTest, RegistrationSpreadOverTicksWithWholePercentages) {
    g_registered.clear();
    script::BindList list;
    for (int i = 0; i < 24; ++i) list.push_back({"A", &RegA});
    list.push_back({"Throws", &RegThrows});
    list.push_back({"LuaError", &RegLuaError});
    list.push_back({"B", &RegB});
    const size_t total = script::LuaServer::EngineBindList().size() + list.size();
    // One more than a third, rounded down, makes the list last exactly three ticks. With 100
    // entries it would be 34 per tick: 34, 68, then the remaining 32.
    server->SetEntriesPerTick(static_cast<int>(total / 3 + 1));
    std::vector<int> percents;
    int completes = 0;
    server->Init(
        list, [&](int p) { percents.push_back(p); },
        [&] {
            ++completes;
            // The final percentage must be reported before the completion callback runs.
            EXPECT_EQ(percents.back(), 100);
        });
    // Init itself reports 0 and leaves the work to the ticks, each of which adds one percentage,
    // so four are expected in the end.
    EXPECT_EQ(percents, std::vector<int>{0});
    EXPECT_TRUE(g_registered.empty());  // nothing runs before the first tick
    server->Tick(0.03f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(percents.size(), 2u);
    server->Tick(0.03f);
    server->Tick(0.03f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(percents.size(), 4u);
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);
    // 24 times A and once B. The two failing entries record nothing, but the log must name them.
    EXPECT_EQ(g_registered.size(), 25u);
    EXPECT_EQ(g_registered.back(), "B");  // failures don't stop the list
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Lua export Throws failed: no such member"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "lua side failure"));
    // A tick after the end must not announce completion a second time.
    server->Tick(0.03f);
    EXPECT_EQ(completes, 1);
}

TEST_F(LuaServerTest, TimersRunOnTicks) {
    // c is cancelled before it is due, so "X" must never show up. The last timer returns false,
    // which ends it after one run, and every is limited to three runs.
    ASSERT_TRUE(Run("main", R"(
        log = ""
        Timer.After(0.1, function() log = log .. "a" end)
        every = Timer.Every(0.05, function() log = log .. "e" end, 3)
        Timer.AfterFrames(2, function() log = log .. "f" end)
        local c = Timer.After(0.05, function() log = log .. "X" end)
        cancelled = Timer.Cancel(c)
        Timer.Every(0.05, function() log = log .. "s"; return false end)
    )"));
    EXPECT_EQ(Str("log"), "");
    server->Tick(0.05f);
    EXPECT_EQ(Str("log"), "es");
    server->Tick(0.05f);
    EXPECT_EQ(Str("log"), "esaef");  // "a" and the second "e" fall due together: made first runs first
    // At 0.15 s the third and last "e" runs. The fourth tick adds nothing, and no timer may be
    // left pending.
    server->Tick(0.05f);
    server->Tick(0.05f);
    EXPECT_EQ(Str("log"), "esaefe");
    EXPECT_EQ(server->Scheduler()->PendingTimers(), 0u);
    lua_getglobal(L(), "cancelled");
    EXPECT_TRUE(lua_toboolean(L(), -1));
    lua_pop(L(), 1);
}

TEST_F(LuaServerTest, CoroutinesWaitSecondsAndFrames) {
    ASSERT_TRUE(Run("main", R"(
        steps = ""
        co = Timer.Start(function(tag)
            steps = steps .. tag
            Timer.WaitFrames(1)
            steps = steps .. "1"
            Timer.Wait(0.25)
            steps = steps .. "2"
            Timer.WaitFrames(2)
            steps = steps .. "3"
        end, "s")
        ok, err = pcall(Timer.Wait, 1)
    )"));
    // Timer.Start runs the function at once up to its first wait and passes the extra argument on
    // as tag.
    EXPECT_EQ(Str("steps"), "s");
    EXPECT_NE(Str("err").find("must be called inside a coroutine"), std::string::npos);
    // Ends the one-frame wait, and the wait of 0.25 s begins in this tick. The next two ticks
    // bring it to only 0.2 s.
    server->Tick(0.1f);
    EXPECT_EQ(Str("steps"), "s1");
    server->Tick(0.1f);
    server->Tick(0.1f);
    EXPECT_EQ(Str("steps"), "s1");
    server->Tick(0.1f);  // 0.3 s after the wait began
    EXPECT_EQ(Str("steps"), "s12");
    // First of the two frames asked for, so nothing is added until the next tick.
    server->Tick(0.1f);
    EXPECT_EQ(Str("steps"), "s12");
    server->Tick(0.1f);
    EXPECT_EQ(Str("steps"), "s123");
    EXPECT_EQ(server->Scheduler()->WaitingThreads(), 0u);
}

TEST_F(LuaServerTest, ErrorsInTimersAndCoroutinesReachTheHookAndStopNothingElse) {
    ASSERT_TRUE(Run("timers.bad", R"(
        n = 0
        Timer.After(0, function() error("timer failed") end)
        Timer.After(0, function() n = n + 1 end)
        Timer.Start(function() Timer.WaitFrames(1); error("coroutine failed") end)
    )"));
    // Zero seconds are enough: timers set to 0 are due, and the tick still counts as a frame for
    // WaitFrames(1).
    server->Tick(0.0f);
    EXPECT_EQ(Num("n"), 1);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("timers.bad:3: timer failed"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("timers.bad:5: coroutine failed"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("stack traceback:"), std::string::npos) << errors[1];
}

TEST_F(LuaServerTest, MemoryAndCollection) {
    // The global big keeps 20000 small tables alive, so a collection can free them only after the
    // second script has cleared it.
    ASSERT_TRUE(Run("main", "big = {} for i = 1, 20000 do big[i] = {i} end"));
    const int before = server->MemoryKB();
    EXPECT_GT(before, 500);
    ASSERT_TRUE(Run("free", "big = nil"));
    server->GCAll();
    EXPECT_LT(server->MemoryKB(), before / 2);
}

TEST_F(LuaServerTest, CloseRefusesReferencesAndCalls) {
    ASSERT_TRUE(Run("main", "t = {1}"));
    lua_getglobal(L(), "t");
    // The reference outlives the Lua state on purpose. After the close it must refuse its use with
    // a script::Error and not reach into the closed state.
    script::LuaRef t = script::LuaRef::Pop(L());
    server->Close();
    EXPECT_FALSE(server->IsOpen());
    EXPECT_EQ(server->MemoryKB(), 0);
    EXPECT_FALSE(server->DoFile("main"));
    EXPECT_FALSE(server->CallGlobal("print"));
    // Ticking a closed server must simply do nothing, since a frame may still arrive after the
    // close.
    server->Tick(0.1f);
    EXPECT_TRUE(t.IsRefused());
    EXPECT_THROW(t.Length(), script::Error);
}

TEST_F(LuaServerTest, ClosingFromInsideACallWaitsForTheCallToReturn) {
    script::Namespace(L(), "Test").Function("Close", [this] { server->Close(); });
    lua_getglobal(L(), "print");
    script::LuaRef print = script::LuaRef::Pop(L());
    // The script goes on after the close: its stack must still be there.
    EXPECT_TRUE(Run("main", "Test.Close(); local t = {} for i = 1, 100 do t[i] = i end after = #t"));
    EXPECT_FALSE(server->IsOpen());
    EXPECT_TRUE(print.IsRefused());
}

TEST_F(LuaServerTest, ATimerMayDestroyItsServer) {
    // Destroys the server from within its own Tick, with both the tick and the Lua call still on
    // the C++ stack.
    script::Namespace(L(), "Test").Function("Drop", [this] { server.reset(); });
    ASSERT_TRUE(Run("main", "Timer.After(0, function() Test.Drop(); x = 1 end); Timer.After(0, function() y = 1 end)"));
    // Kept because the callback empties the unique_ptr. The pointer is stale once Tick returns and
    // isn't used after that.
    script::LuaServer* raw = server.get();
    raw->Tick(0.1f);  // the first timer deletes the server mid-tick
    EXPECT_FALSE(server);
}

TEST_F(LuaServerTest, HostObjectTicksTheServerEachFrame) {
    // The fixture's server goes first, so there are never two at once in this test.
    server.reset();
    // With true the server makes an engine object, "LuaHost", and the engine's frames drive it, so
    // the test calls Step and never Tick.
    server = std::make_unique<script::LuaServer>(true);
    ASSERT_NE(server->HostObject(), nullptr);
    EXPECT_EQ(engine::GameObject::Find("LuaHost").get(), server->HostObject());
    // Answers every name with the same source, since only "main" is asked for.
    server->SetLoader([](const std::string&) {
        return std::optional<std::string>("n = 0; Timer.EveryFrames(1, function() n = n + 1 end)");
    });
    ASSERT_TRUE(server->DoFile("main"));
    Step(3);
    EXPECT_EQ(Num("n"), 3);
    server->Close();
    // The host object disappears with the next frame, as destroyed engine objects do, so one step
    // is needed before looking for it.
    Step(1);
    EXPECT_FALSE(engine::GameObject::Find("LuaHost"));
}

}  // namespace

namespace {

// Lua -> bound C++ -> Lua -> ... on a thread with a small stack: the binder
// refuses the call that would leave too little stack, with a Lua error; without
// that the C stack overflows long before the interpreter's own limits.
TEST_F(LuaServerTest, RecursionThroughBoundCodeEndsInALuaErrorNotACrash) {
    // Calls the function with itself as argument, so every level adds a Lua call and a C++ frame
    // to the same C stack.
    script::Namespace(L(), "Deep").Function("Again", [](script::LuaFunction f) { f.Call(f); });
    scripts["deep"] = "depth = 0 function step(f) depth = depth + 1 Deep.Again(f) end step(step)";
    // Carries the server into the thread and the result back out. Within this test the name hides
    // the fixture's Run.
    struct Run {
        script::LuaServer* server;
        bool ran = false;
    } run{server.get()};
    pthread_attr_t attr;
    pthread_t small;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    // 2 << 20 is 2 MiB. The fixed size makes the outcome independent of the platform's default
    // stack.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t{2} << 20), 0);
    ASSERT_EQ(pthread_create(
                  &small, &attr,
                  [](void* p) -> void* {
                      auto* r = static_cast<Run*>(p);
                      r->ran = r->server->DoFile("deep");
                      return nullptr;
                  },
                  &run),
              0);
    pthread_attr_destroy(&attr);
    // The Lua state isn't shared at any moment: this thread waits here while the other one uses
    // it. Reading run.ran, depth and errors is valid only after the join.
    pthread_join(small, nullptr);
    const bool ran = run.ran;
    EXPECT_TRUE(ran);  // each level's error went to the hook; the chunk itself returned
    // The refusal must not come too early either: some fifty levels have to fit even in this small
    // stack.
    EXPECT_GT(Num("depth"), 50);
    bool refused = false;
    for (const std::string& e : errors) refused |= e.find("calls nest too deep") != std::string::npos;
    EXPECT_TRUE(refused) << (errors.empty() ? "no error" : errors.front());
}

// A script that resumes a new coroutine inside each coroutine, without end:
// each level holds a Lua stack and a C frame, so it ran until memory (or the
// C stack) gave out. Every way of resuming is refused past the limit with a
// Lua error; afterwards the state works as before.
TEST_F(LuaServerTest, CoroutinesNestedWithoutEndStopAtTheLimit) {
    using script::CoroutineNesting;
    struct Case {
        const char* what;
        const char* code;  // sets `depth` to the deepest level reached
    };
    // The ways differ in how they pass an error on. coroutine.resume returns it, so the script
    // raises it again, with level 0 to leave the text unchanged. coroutine.wrap raises it itself,
    // and Timer.Start hands it to the error hook.
    const Case cases[] = {
        {"coroutine.resume",
         "depth = 0 local function f(level) depth = level "
         "  local ok, e = coroutine.resume(coroutine.create(f), level + 1) if not ok then error(e, 0) end end "
         "f(0)"},
        {"coroutine.wrap", "depth = 0 local function f(level) depth = level coroutine.wrap(f)(level + 1) end f(0)"},
        {"Timer.Start", "depth = 0 local function f(level) depth = level Timer.Start(f, level + 1) end f(0)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        const bool ok = Run("nest" + std::to_string(++n), c.code);
        // Level 0 runs in the main chunk and each further level in one more coroutine, so the
        // deepest level reached equals the number of nested coroutines.
        EXPECT_EQ(Num("depth"), CoroutineNesting::kMaxNesting);
        // One report for the whole chain, however many levels the error went through.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(CoroutineNesting::kTooDeep), std::string::npos) << errors[0];
        // Timer.Start reports the innermost coroutine's error and the chunk returns.
        EXPECT_EQ(ok, std::string(c.what) == "Timer.Start");
        // Each level must give back its count while the error unwinds. A remainder would make
        // later scripts hit the limit sooner.
        EXPECT_EQ(CoroutineNesting::Depth(), 0);
    }
    errors.clear();
    // Short of the limit, and the ordinary outcomes of resume and wrap.
    EXPECT_TRUE(Run("after",
                    "local function f(level) if level < 900 then coroutine.wrap(f)(level + 1) end depth = level end "
                    "f(0) assert(depth == 0) "
                    "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end) "
                    "local r = {coroutine.resume(co, 1, 2)} assert(r[1] == true and r[2] == 3 and #r == 2) "
                    "r = {coroutine.resume(co, 5)} assert(r[1] == true and r[2] == 10) "
                    "r = {coroutine.resume(co)} assert(r[1] == false and r[2] == 'cannot resume dead coroutine') "
                    "local me me = coroutine.create(function() return coroutine.resume(me) end) "
                    "r = {coroutine.resume(me)} "
                    "assert(r[2] == false and r[3] == 'cannot resume running coroutine', tostring(r[3])) "
                    "local t = {} local w = coroutine.wrap(function() error(t) end) "
                    "local ok, e = pcall(w) assert(not ok and e == t) "
                    "w = coroutine.wrap(function() error('x') end) ok, e = pcall(w) assert(e:find(':1: x$'), e) "
                    "ok, e = pcall(w) assert(e == 'cannot resume dead coroutine', e) "
                    "ok, e = pcall(coroutine.resume, 5) assert(e:find('coroutine expected'), e) "
                    "ok, e = pcall(coroutine.wrap, 5) assert(e:find('function expected'), e)"))
        << (errors.empty() ? "" : errors.front());
}

}  // namespace

namespace {

// Downloaded code starts no process, loads no native library, and opens
// files only inside the game's folders (links and ".." resolved first).
TEST_F(LuaServerTest, ScriptsGetNoProcessesNoNativeLibrariesAndOnlyTheGameFolders) {
    support::TempDir outside{"gametest-outside"};
    // A link inside the writable folder that leads out of it. Its path looks permitted as text, so
    // it is refused only if links are resolved before the comparison.
    std::filesystem::create_directory_symlink(outside.Path(), writable.File("link"));
    lua_pushstring(L(), writable.Path().c_str());
    lua_setglobal(L(), "W");
    lua_pushstring(L(), outside.Path().c_str());
    lua_setglobal(L(), "O");
    ASSERT_TRUE(Run("probe", R"lua(
        gone = table.concat({tostring(os.execute), tostring(io.popen), tostring(package.loadlib),
                             tostring(os.remove), tostring(os.rename), tostring(os.exit), tostring(io.tmpfile)}, ",")
        local f = assert(io.open(W .. "/ok.txt", "w")) f:write("kept") f:close()
        for l in io.lines(W .. "/ok.txt") do inside = l end
        local refused = {}
        for _, p in ipairs({O .. "/x.txt", W .. "/../x.txt", W .. "/link/x.txt", "/etc/passwd"}) do
            local h, e = io.open(p, "w")
            refused[#refused + 1] = (h == nil and e:find("outside the game's folders", 1, true)) and "refused" or "OPENED"
        end
        opened = table.concat(refused, ",")
        local ok, e = pcall(dofile, "/etc/passwd")
        dofileError = e
        ok, e = pcall(io.lines, O .. "/x.txt")
        linesError = e
    )lua"))
        << (errors.empty() ? "" : errors.back());
    EXPECT_EQ(Str("gone"), "nil,nil,nil,nil,nil,nil,nil");
    EXPECT_EQ(Str("inside"), "kept");
    // The four paths are a foreign folder, a way out through "..", the link, and an absolute
    // system path. They are opened for writing, so a missed refusal would also create a file.
    EXPECT_EQ(Str("opened"), "refused,refused,refused,refused");
    EXPECT_NE(Str("dofileError").find("/etc/passwd: outside the game's folders"), std::string::npos);
    EXPECT_NE(Str("linesError").find("outside the game's folders"), std::string::npos);
    // Looks at the disk itself, so a file that was created before the error was returned would be
    // found.
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));

    // A development build may keep the full libraries.
    script::SandboxOptions full;
    full.fullLibraries = true;
    // A second server with a state of its own next to the fixture's. Its options must not depend
    // on the first one's.
    script::LuaServer dev(false, full);
    ASSERT_EQ(luaL_dostring(dev.State(), "return type(os.execute) .. type(io.popen) .. type(package.loadlib)"), 0);
    EXPECT_STREQ(lua_tostring(dev.State(), -1), "functionfunctionfunction");
}

// A call that never returns is stopped with an error naming where it
// started, also when the script catches the error itself; the next calls run.
TEST_F(LuaServerTest, CallsPastTheTimeLimitAreStoppedAndTheStateGoesOn) {
    script::SandboxOptions limited;
    // Short enough to keep the test quick, and still long enough for work() below to finish.
    limited.callbackSeconds = 0.2;
    script::LuaServer s(false, limited);
    std::vector<std::string> stopped;
    s.SetErrorHook([&](const std::string& e) { stopped.push_back(e); });
    // spin never leaves Lua code. swallow catches the stop with pcall and loops again, so stopping
    // it once isn't enough: the error has to get past its handlers too. work is long but finite.
    const char* code = R"lua(
        function spin() local n = 0 while true do n = n + 1 end end
        function swallow()
            while true do pcall(function() while true do end end) end
        end
        function work() local t = 0 for i = 1, 2000000 do t = t + i end return t end
    )lua";
    // The "=" makes Lua use the rest as the chunk name unchanged, so messages say "calls:" and not
    // a quoted piece of the source.
    ASSERT_EQ(luaL_loadbuffer(s.State(), code, std::strlen(code), "=calls"), 0);
    lua_call(s.State(), 0, 0);
    for (const char* name : {"spin", "swallow"}) {
        stopped.clear();
        EXPECT_FALSE(s.CallGlobal(name)) << name;
        ASSERT_EQ(stopped.size(), 1u) << name;
        EXPECT_NE(stopped[0].find("the script call into calls:"), std::string::npos) << stopped[0];
        EXPECT_NE(stopped[0].find("ran longer than 0.2 s and was stopped"), std::string::npos) << stopped[0];
    }
    stopped.clear();
    // Runs in the same state after two stopped calls. It fails if their used-up time still counted
    // or if the stop stayed in force.
    EXPECT_TRUE(s.CallGlobal("work"));
    EXPECT_TRUE(stopped.empty()) << stopped[0];
}

// Growth past the memory limit is a script error naming the limit, and the
// state runs on once the garbage is gone.
TEST_F(LuaServerTest, GrowthPastTheMemoryLimitIsAScriptError) {
    script::SandboxOptions limited;
    // 64 << 20 is 67108864 bytes, the 64 MiB that the message below must name.
    limited.memoryBytes = size_t{64} << 20;
    script::LuaServer s(false, limited);
    std::vector<std::string> refused;
    s.SetErrorHook([&](const std::string& e) { refused.push_back(e); });
    // rep asks for 2 ^ 30 bytes, 1 GiB, in one piece, while grow gets there through many small
    // strings that it keeps. Both ways have to end at the limit.
    const char* code = R"lua(
        function rep() local s = string.rep("x", 2 ^ 30) return #s end
        function grow() local t = {} for i = 1, 1e9 do t[i] = tostring(i) end end
        function small() local s = string.rep("x", 1000000) return #s end
        ok, err = pcall(rep)
    )lua";
    ASSERT_EQ(luaL_loadbuffer(s.State(), code, std::strlen(code), "=mem"), 0);
    lua_call(s.State(), 0, 0);
    lua_getglobal(s.State(), "err");
    // Inside the script the error is Lua's plain text. The longer one that names the limit is what
    // the error hook receives below.
    EXPECT_STREQ(lua_tostring(s.State(), -1), "not enough memory");
    lua_pop(s.State(), 1);
    EXPECT_FALSE(s.CallGlobal("rep"));
    EXPECT_FALSE(s.CallGlobal("grow"));
    ASSERT_EQ(refused.size(), 2u);
    for (const std::string& e : refused)
        EXPECT_NE(e.find("not enough memory: the scripts' memory limit of 64 MiB is reached"), std::string::npos) << e;
    // The strings held by grow are garbage once its call has failed. Collecting them must bring
    // the state below 8 MiB, after which a string of a million bytes fits again.
    s.GCAll();
    EXPECT_LT(s.MemoryKB(), 8 * 1024);
    EXPECT_TRUE(s.CallGlobal("small"));
}

}  // namespace
