// The binding layer's hot paths beside hand-written Lua C API code doing the
// same work, in one run:
//   method call      obj:Add(1) through script::Class vs a lua_CFunction
//   property get/set obj.Value / obj.Value = i vs a hand-written __index/__newindex
//   call by name     CLuaManager::callFunction("mod.f", {1}) vs lua_getglobal/lua_pcall
//   event queue      10,000 events through callLuaFunc + onUpdate vs 10,000 raw pcalls
// Ratios: compare the pairs' time per iteration; the *_SideBySide runs
// report the ratio itself (x_raw), measured in turn within each iteration.

#include "engine/Engine.h"
#include "engine/Log.h"
#include "script/Class.h"
#include "script/LuaServer.h"
#include "system/lua/CLuaManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

namespace {

struct Acc {
    int64_t total = 0;
    int value = 0;
    int64_t Add(int v) { return total += v; }
    int64_t Sub(int v) { return total -= v; }
    int GetValue() const { return value; }
    void SetValue(int v) { value = v; }
};

constexpr int kCallsPerIteration = 1000;

// ---- hand-written binding ----
const char* const kRawMeta = "RawAcc";

int RawAdd(lua_State* L) {
    Acc* a = static_cast<Acc*>(luaL_checkudata(L, 1, kRawMeta));
    int v = static_cast<int>(luaL_checkinteger(L, 2));
    lua_pushnumber(L, static_cast<lua_Number>(a->Add(v)));
    return 1;
}
int RawSub(lua_State* L) {
    Acc* a = static_cast<Acc*>(luaL_checkudata(L, 1, kRawMeta));
    int v = static_cast<int>(luaL_checkinteger(L, 2));
    lua_pushnumber(L, static_cast<lua_Number>(a->Sub(v)));
    return 1;
}
int RawIndex(lua_State* L) {
    Acc* a = static_cast<Acc*>(luaL_checkudata(L, 1, kRawMeta));
    const char* k = luaL_checkstring(L, 2);
    if (std::strcmp(k, "Value") == 0) {
        lua_pushinteger(L, a->GetValue());
        return 1;
    }
    lua_getfield(L, lua_upvalueindex(1), k);  // methods
    return 1;
}
int RawNewIndex(lua_State* L) {
    Acc* a = static_cast<Acc*>(luaL_checkudata(L, 1, kRawMeta));
    const char* k = luaL_checkstring(L, 2);
    if (std::strcmp(k, "Value") == 0) {
        a->SetValue(static_cast<int>(luaL_checkinteger(L, 3)));
        return 0;
    }
    return luaL_error(L, "no field %s", k);
}
int RawNew(lua_State* L) {
    new (lua_newuserdata(L, sizeof(Acc))) Acc();
    luaL_getmetatable(L, kRawMeta);
    lua_setmetatable(L, -2);
    return 1;
}

void RegisterRaw(lua_State* L, bool withProperties, bool withSub) {
    luaL_newmetatable(L, kRawMeta);
    lua_newtable(L);
    lua_pushcfunction(L, &RawAdd);
    lua_setfield(L, -2, "Add");
    if (withSub) {
        lua_pushcfunction(L, &RawSub);
        lua_setfield(L, -2, "Sub");
    }
    if (withProperties) {
        lua_pushcclosure(L, &RawIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &RawNewIndex);
        lua_setfield(L, -2, "__newindex");
    } else {
        lua_setfield(L, -2, "__index");
    }
    lua_pop(L, 1);
    lua_register(L, "RawAcc", &RawNew);
}

void RegisterOurs(lua_State* L, bool withProperties, bool withSub) {
    script::Class<Acc> c(L, "Acc");
    c.Constructor<>().Method("Add", &Acc::Add);
    // Of Add's own type: both calls run one C function in turn.
    if (withSub) c.Method("Sub", &Acc::Sub);
    if (withProperties) c.Property("Value", &Acc::GetValue, &Acc::SetValue);
}

// A state with one binding and a Lua loop `run()` doing kCallsPerIteration operations.
class Bench {
public:
    Bench(bool ours, bool props, const char* body, bool sub = false) : m_L(luaL_newstate()) {
        luaL_openlibs(m_L);
        if (ours)
            RegisterOurs(m_L, props, sub);
        else
            RegisterRaw(m_L, props, sub);
        std::string code = std::string("local o = ") + (ours ? "Acc()" : "RawAcc()") +
                           "\nfunction run() local s = 0 for i = 1, " + std::to_string(kCallsPerIteration) + " do " +
                           body + " end return s end";
        if (luaL_dostring(m_L, code.c_str()) != 0) {
            fprintf(stderr, "%s\n", lua_tostring(m_L, -1));
            std::abort();
        }
        lua_getglobal(m_L, "run");
        m_run = luaL_ref(m_L, LUA_REGISTRYINDEX);
    }
    ~Bench() { lua_close(m_L); }
    void Run() {
        lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_run);
        lua_call(m_L, 0, 1);
        benchmark::DoNotOptimize(lua_tonumber(m_L, -1));
        lua_pop(m_L, 1);
    }

private:
    lua_State* m_L;
    int m_run;
};

void Loop(benchmark::State& state, bool ours, bool props, const char* body) {
    Bench b(ours, props, body);
    for (auto _ : state) b.Run();
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void BM_MethodCall_Ours(benchmark::State& s) { Loop(s, true, false, "s = o:Add(1)"); }
void BM_MethodCall_HandWritten(benchmark::State& s) { Loop(s, false, false, "s = o:Add(1)"); }
void BM_MethodCallWithProperties_Ours(benchmark::State& s) { Loop(s, true, true, "s = o:Add(1)"); }
void BM_MethodCallWithProperties_HandWritten(benchmark::State& s) { Loop(s, false, true, "s = o:Add(1)"); }
void BM_PropertyGet_Ours(benchmark::State& s) { Loop(s, true, true, "s = s + o.Value"); }
void BM_PropertyGet_HandWritten(benchmark::State& s) { Loop(s, false, true, "s = s + o.Value"); }
void BM_PropertySet_Ours(benchmark::State& s) { Loop(s, true, true, "o.Value = i"); }
void BM_PropertySet_HandWritten(benchmark::State& s) { Loop(s, false, true, "o.Value = i"); }

// Ours and the hand-written binding in turn within each iteration, so both
// meet the same machine load; the time is ours, x_hand_written the ratio of
// the CPU times over the whole run.
double ThreadSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
void SideBySide(benchmark::State& state, bool props, const char* body, bool sub = false) {
    Bench ours(true, props, body, sub), hand(false, props, body, sub);
    double o = 0, h = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        ours.Run();
        const double t1 = ThreadSeconds();
        hand.Run();
        const double t2 = ThreadSeconds();
        o += t1 - t0;
        h += t2 - t1;
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    state.counters["x_hand_written"] = h > 0 ? o / h : 0;
}
void BM_MethodCall_SideBySide(benchmark::State& s) { SideBySide(s, false, "s = o:Add(1)"); }
// Two methods of one C++ type in turn: each call meets the other's descriptor
// (the loop runs 2,000 calls).
void BM_MethodCallTwoInTurn_SideBySide(benchmark::State& s) { SideBySide(s, false, "s = o:Add(1) s = o:Sub(1)", true); }
void BM_PropertyGet_SideBySide(benchmark::State& s) { SideBySide(s, true, "s = s + o.Value"); }
void BM_PropertySet_SideBySide(benchmark::State& s) { SideBySide(s, true, "o.Value = i"); }

BENCHMARK(BM_MethodCall_Ours);
BENCHMARK(BM_MethodCall_HandWritten);
BENCHMARK(BM_MethodCallWithProperties_Ours);
BENCHMARK(BM_MethodCallWithProperties_HandWritten);
BENCHMARK(BM_PropertyGet_Ours);
BENCHMARK(BM_PropertyGet_HandWritten);
BENCHMARK(BM_PropertySet_Ours);
BENCHMARK(BM_PropertySet_HandWritten);
BENCHMARK(BM_MethodCall_SideBySide);
BENCHMARK(BM_MethodCallTwoInTurn_SideBySide);
BENCHMARK(BM_PropertyGet_SideBySide);
BENCHMARK(BM_PropertySet_SideBySide);

// ---- calls by name and the event queue through the Lua manager ----

const char* kScript = R"(
    mod = { f = function(n) total = (total or 0) + n end }
    events = 0
    function HandleEvent(id, arg) events = events + 1 end
)";

class ManagerBench {
public:
    ManagerBench() {
        engine::Engine::Reset();
        mgr = CLuaManager::getInstance();
        mgr->m_luaSvr = std::make_unique<script::LuaServer>(false);
        mgr->m_LuaState = mgr->m_luaSvr->State();
        mgr->m_bBuild = true;
        L = mgr->m_LuaState;
        engine::Log::SetLogEnabled(false);
        luaL_dostring(L, kScript);
    }
    ~ManagerBench() {
        mgr->CloseState();
        engine::Engine::Reset();
    }
    CLuaManager* mgr;
    lua_State* L;
};

// One call of each kind.
void CallOurs(ManagerBench& b, const script::ValueList& args) { b.mgr->callFunction("mod.f", args); }

void CallRaw(lua_State* L) {
    lua_getglobal(L, "mod");
    lua_getfield(L, -1, "f");
    lua_remove(L, -2);
    lua_pushinteger(L, 1);
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
}

// What a safe caller adds: a traceback handler (at handler) and a check
// that the name holds a function.
int Traceback(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}
void CallRawWithTraceback(lua_State* L, int handler) {
    lua_getglobal(L, "mod");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "f");
        lua_remove(L, -2);
        if (lua_isfunction(L, -1)) {
            lua_pushinteger(L, 1);
            if (lua_pcall(L, 1, 0, handler) != 0) lua_pop(L, 1);
            return;
        }
    }
    lua_pop(L, 1);
}

using BenchClock = std::chrono::steady_clock;
template <typename F>
double Seconds(F&& f) {
    const auto t0 = BenchClock::now();
    f();
    return std::chrono::duration<double>(BenchClock::now() - t0).count();
}

void BM_CallByName_Ours(benchmark::State& state) {
    ManagerBench b;
    const script::ValueList args{script::Value(1)};
    for (auto _ : state) CallOurs(b, args);
}

void BM_CallByName_Raw(benchmark::State& state) {
    ManagerBench b;
    for (auto _ : state) CallRaw(b.L);
}

void BM_CallByName_RawWithTraceback(benchmark::State& state) {
    ManagerBench b;
    lua_pushcfunction(b.L, &Traceback);
    const int handler = lua_gettop(b.L);
    for (auto _ : state) CallRawWithTraceback(b.L, handler);
    lua_pop(b.L, 1);
}

// One iteration's 1,000 calls of ours and then 1,000 raw ones, each added to
// its sum; the iteration's time is ours.
void TimeOursAndRaw(benchmark::State& state, ManagerBench& b, const script::ValueList& args, double& ours,
                    double& raw) {
    const double t = Seconds([&] {
        for (int i = 0; i < kCallsPerIteration; ++i) CallOurs(b, args);
    });
    state.SetIterationTime(t);
    ours += t;
    raw += Seconds([&] {
        for (int i = 0; i < kCallsPerIteration; ++i) CallRaw(b.L);
    });
}

void ReportOursAndRaw(benchmark::State& state, double ours, double raw) {
    const double calls = double(state.iterations()) * kCallsPerIteration;
    state.counters["ours_ns"] = ours / calls * 1e9;
    state.counters["raw_ns"] = raw / calls * 1e9;
    state.counters["x_raw"] = ours / raw;
}

// The three side by side: each iteration makes 1,000 calls of each kind in
// turn; the time is ours, the counters the ratios over the whole run.
void BM_CallByName_SideBySide(benchmark::State& state) {
    ManagerBench b;
    const script::ValueList args{script::Value(1)};
    lua_State* L = b.L;
    lua_pushcfunction(L, &Traceback);
    const int handler = lua_gettop(L);
    double ours = 0, raw = 0, rawTb = 0;
    for (auto _ : state) {
        TimeOursAndRaw(state, b, args, ours, raw);
        rawTb += Seconds([&] {
            for (int i = 0; i < kCallsPerIteration; ++i) CallRawWithTraceback(L, handler);
        });
    }
    lua_pop(L, 1);
    ReportOursAndRaw(state, ours, raw);
    state.counters["x_raw_traceback"] = ours / rawTb;
}

// The same in another layout of the state: n registry references made and
// freed first (range(1) == 1: after a first call, so only the registry
// moves; 0: before it, so the caches' own tables move too).
void BM_CallByName_SideBySideLayout(benchmark::State& state) {
    ManagerBench b;
    const script::ValueList args{script::Value(1)};
    lua_State* L = b.L;
    if (state.range(1) == 1) CallOurs(b, args);
    std::vector<int> refs;
    for (int64_t i = 0; i < state.range(0); ++i) {
        lua_newtable(L);
        refs.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);
    lua_pushcfunction(L, &Traceback);  // the stack as in the case above
    double ours = 0, raw = 0;
    for (auto _ : state) TimeOursAndRaw(state, b, args, ours, raw);
    lua_pop(L, 1);
    ReportOursAndRaw(state, ours, raw);
}

constexpr int kEvents = 10000;

void QueueOurs(ManagerBench& b, const script::Value& arg) {
    for (int i = 0; i < kEvents; ++i) b.mgr->callLuaFunc("UI_CLICK", arg);
    b.mgr->onUpdate();
}

void RawPcalls(lua_State* L) {
    for (int i = 0; i < kEvents; ++i) {
        lua_getglobal(L, "HandleEvent");
        lua_pushliteral(L, "UI_CLICK");
        lua_pushinteger(L, 7);
        if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
    }
}

void BM_EventQueue10k_Ours(benchmark::State& state) {
    ManagerBench b;
    const script::Value arg(7);
    for (auto _ : state) QueueOurs(b, arg);
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_EventQueue10k_RawPcalls(benchmark::State& state) {
    ManagerBench b;
    for (auto _ : state) RawPcalls(b.L);
    state.SetItemsProcessed(state.iterations() * kEvents);
}

// Both in turn in each iteration; the time is ours, x_raw the ratio.
void BM_EventQueue10k_SideBySide(benchmark::State& state) {
    ManagerBench b;
    const script::Value arg(7);
    double ours = 0, raw = 0;
    for (auto _ : state) {
        const double t = Seconds([&] { QueueOurs(b, arg); });
        state.SetIterationTime(t);
        ours += t;
        raw += Seconds([&] { RawPcalls(b.L); });
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["x_raw"] = ours / raw;
}

BENCHMARK(BM_CallByName_Ours);
BENCHMARK(BM_CallByName_Raw);
BENCHMARK(BM_CallByName_RawWithTraceback);
BENCHMARK(BM_CallByName_SideBySide)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallByName_SideBySideLayout)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Args({0, 0})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Args({3000, 0});
BENCHMARK(BM_EventQueue10k_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventQueue10k_RawPcalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventQueue10k_SideBySide)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
