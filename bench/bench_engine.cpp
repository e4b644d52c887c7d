// The engine's frame loop against the best alternative: a bare loop over a
// std::vector calling one virtual per element (also timed inside the frame
// benchmarks, reported as x_virtual_loop, and beside it the same loop as the
// compiler inlines it, x_inlined_loop; plain new and delete inside the
// churn benchmark, x_new_delete). Heap allocations are counted
// through a replaced global operator new and reported per frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <time.h>
#include <vector>

#include "engine/Engine.h"
#include "engine/SwitchableComponent.h"

#include "AllocCounter.h"

namespace {

using namespace engine;

// The same trivial work in both loops, so only the dispatch differs.
class Ticker : public SwitchableComponent {
public:
    uint64_t ticks = 0;
    void Update() override { ++ticks; }
};

// A component with no per-frame hooks at all.
class Idle : public SwitchableComponent {};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainTicker : PlainBase {
    uint64_t ticks = 0;
    void Update() override { ++ticks; }
};
// Opaque factory. The compiler still sees PlainTicker as the one type
// under PlainBase and turns a loop of PlainBase calls into a loop of plain
// increments: the churn yardstick is that (strict) loop.
__attribute__((noinline)) std::unique_ptr<PlainBase> MakePlain() { return std::make_unique<PlainTicker>(); }

// The frame yardstick: two types under one base, so each call stays a real
// virtual call, as the engine's are. Every object is of the first type (the
// engine's passes also call one type in turn).
struct VirtualBase {
    virtual ~VirtualBase() = default;
    virtual void Update() = 0;
};
struct VirtualTicker : VirtualBase {
    uint64_t ticks = 0;
    void Update() override { ++ticks; }
};
struct VirtualTocker : VirtualBase {
    uint64_t tocks = 0;
    void Update() override { tocks += 2; }
};
volatile bool g_makeSecondType = false;  // never set: the compiler cannot know that
__attribute__((noinline)) std::unique_ptr<VirtualBase> MakeVirtual() {
    if (g_makeSecondType) return std::make_unique<VirtualTocker>();
    return std::make_unique<VirtualTicker>();
}

template <typename C>
void FillScene(int components, int perObject) {
    Engine::Reset();
    for (int i = 0; i < components; i += perObject) {
        Ref<GameObject> go = GameObject::Create("obj");
        for (int k = 0; k < perObject && i + k < components; ++k) go->AddComponent<C>();
    }
    Engine::Instance().Frame(1.0f / 30);  // Start pass
    Engine::Instance().Frame(1.0f / 30);  // unused hooks dropped
}

// CPU time of this thread: the ratios below compare CPU time, so that the
// time another process holds this core counts for neither side.
double ThreadCpu() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The yardstick loops: n plain objects, one call each, as a real virtual
// call (VirtualBase) or as the compiler inlines it (PlainBase).
template <typename Base, std::unique_ptr<Base> (*Make)()>
struct PlainLoop {
    explicit PlainLoop(int n) {
        for (int i = 0; i < n; ++i) items.push_back(Make());
    }
    void Run() {
        for (auto& p : items) p->Update();
        benchmark::ClobberMemory();
    }
    std::vector<std::unique_ptr<Base>> items;
};
using VirtualLoop = PlainLoop<VirtualBase, MakeVirtual>;
using InlinedLoop = PlainLoop<PlainBase, MakePlain>;

// Each iteration times one engine frame, then the yardstick loops over as
// many plain objects; the reported time is the frame's, x_virtual_loop the
// frame's CPU time over the virtual loop's, x_inlined_loop over the loop
// the compiler turned into plain increments.
template <typename C>
void BM_EngineFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    FillScene<C>(n, 10);
    VirtualLoop plain(n);
    InlinedLoop inlined(n);
    Engine& e = Engine::Instance();
    uint64_t allocs = 0;
    double frameSeconds = 0, loopSeconds = 0, inlinedSeconds = 0;
    constexpr int kLoopRuns = 4;  // the loops are short: several runs keep the clock reads small beside them
    for (auto _ : state) {
        uint64_t before = g_allocs.load(std::memory_order_relaxed);
        const auto wall = Clock::now();
        const double c0 = ThreadCpu();
        e.Frame(1.0f / 30);
        const double c1 = ThreadCpu();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wall).count());
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
        const double c2 = ThreadCpu();
        for (int r = 0; r < kLoopRuns; ++r) plain.Run();
        const double c3 = ThreadCpu();
        for (int r = 0; r < kLoopRuns; ++r) inlined.Run();
        const double c4 = ThreadCpu();
        frameSeconds += c1 - c0;
        loopSeconds += (c3 - c2) / kLoopRuns;
        inlinedSeconds += (c4 - c3) / kLoopRuns;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.counters["s_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["x_virtual_loop"] = loopSeconds > 0 ? frameSeconds / loopSeconds : 0;
    state.counters["x_inlined_loop"] = inlinedSeconds > 0 ? frameSeconds / inlinedSeconds : 0;
    Engine::Reset();
}

void BM_EngineFrame_UpdatingComponents(benchmark::State& state) { BM_EngineFrame<Ticker>(state); }
void BM_EngineFrame_IdleComponents(benchmark::State& state) { BM_EngineFrame<Idle>(state); }

void BM_VirtualLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    VirtualLoop loop(n);
    uint64_t allocs = 0;
    for (auto _ : state) {
        uint64_t before = g_allocs.load(std::memory_order_relaxed);
        loop.Run();
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.counters["s_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// Per iteration: 100 objects created with a component, destroyed at the end
// of the frame, and the frame that does it; then, timed apart, the yardstick:
// 100 plain objects made, called once and deleted. The reported time is the
// engine's, x_new_delete the engine's CPU time over the yardstick's.
void BM_AddDestroyChurn(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Engine::Reset();
    Engine& e = Engine::Instance();
    const int perFrame = 100;
    std::vector<std::unique_ptr<PlainBase>> live;
    live.reserve(perFrame);
    uint64_t allocs = 0;
    double engineSeconds = 0, plainSeconds = 0;
    constexpr int kPlainRuns = 8;  // the yardstick is short: several runs keep the clock reads small beside it
    for (auto _ : state) {
        const uint64_t before = g_allocs.load(std::memory_order_relaxed);
        const auto wall = Clock::now();
        const double c0 = ThreadCpu();
        for (int i = 0; i < perFrame; ++i) {
            Ref<GameObject> go = GameObject::Create("churn");
            go->AddComponent<Ticker>();
            GameObject::Destroy(go);
        }
        e.Frame(1.0f / 30);
        const double c1 = ThreadCpu();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wall).count());
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
        const double c2 = ThreadCpu();
        for (int r = 0; r < kPlainRuns; ++r) {
            for (int i = 0; i < perFrame; ++i) live.push_back(MakePlain());
            for (auto& p : live) p->Update();
            live.clear();
            benchmark::ClobberMemory();
        }
        const double c3 = ThreadCpu();
        engineSeconds += c1 - c0;
        plainSeconds += (c3 - c2) / kPlainRuns;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perFrame);
    state.counters["allocs_per_object"] =
        static_cast<double>(allocs) / (static_cast<double>(state.iterations()) * perFrame);
    state.counters["x_new_delete"] = plainSeconds > 0 ? engineSeconds / plainSeconds : 0;
    // Both sides apart, CPU time per iteration: a ratio moves with either.
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ns_engine"] = engineSeconds / iterations * 1e9;
    state.counters["ns_new_delete"] = plainSeconds / iterations * 1e9;
    Engine::Reset();
}

// The alternative for churn on its own: allocate and free the same plain objects.
void BM_PlainNewDeleteChurn(benchmark::State& state) {
    const int perFrame = 100;
    std::vector<std::unique_ptr<PlainBase>> live;
    live.reserve(perFrame);
    for (auto _ : state) {
        for (int i = 0; i < perFrame; ++i) live.push_back(MakePlain());
        for (auto& p : live) p->Update();
        live.clear();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * perFrame);
}

// What a frame costs with nothing in it: the part of every frame that no
// object asks for.
void BM_EmptyFrame(benchmark::State& state) {
    Engine::Reset();
    Engine& e = Engine::Instance();
    for (auto _ : state) e.Frame(1.0f / 30);
    Engine::Reset();
}

}  // namespace

BENCHMARK(BM_EngineFrame_UpdatingComponents)->Arg(10000)->UseManualTime();
BENCHMARK(BM_EngineFrame_IdleComponents)->Arg(10000)->UseManualTime();
BENCHMARK(BM_VirtualLoop)->Arg(10000);
BENCHMARK(BM_AddDestroyChurn)->UseManualTime();
BENCHMARK(BM_PlainNewDeleteChurn);
BENCHMARK(BM_EmptyFrame);

BENCHMARK_MAIN();
