// The scheduler's tick with 1,000 and 10,000 schedules, beside the plain form
// (an ordered map, the ids copied into a fresh list every pass). Reports ns
// per schedule per frame and heap allocations per frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "system/core/scheduler/TimeManager.h"

#include "AllocCounter.h"

namespace {

// Ticks two schedulers holding the same mix of schedules, stepping a frame counter by one per
// iteration, and charges each with only the allocations made inside its tick, by reading g_allocs
// just before and after. TimeManager is loaded by Fill and ticked as one object; the plain form
// keeps two maps and makes a PlainPass over each. The callbacks only bump g_runs, so nearly all
// the measured time is bookkeeping.
int g_runs = 0;

// Half the schedules are due every frame, half every second frame; half are
// frame schedules, half time schedules.
void Fill(int n) {
    ScheduleCallback cb = [](const script::Value&) { ++g_runs; };
    for (int i = 0; i < n; ++i) {
        // i = 0 and 1 give one frame and 1/30 s, i = 2 and 3 two frames and 2/30 s, so both kinds
        // get both intervals.
        if (i % 2 == 0)
            TimeManager::ScheduleFrame(0, (i / 2) % 2 + 1, -1, cb, {});
        else
            TimeManager::ScheduleTime(0, static_cast<float>((i / 2) % 2 + 1) / 30.0f, -1, cb, {}, false);
    }
}

void BM_TimeManagerTick(benchmark::State& state) {
    engine::Engine::Reset();
    TimeManager* tm = TimeManager::EnsureInstance();
    Fill(static_cast<int>(state.range(0)));
    int frame = 1;
    tm->Tick(frame, frame / 30.0f);  // warm: reusable lists reach their size
    uint64_t allocs = 0;
    for (auto _ : state) {
        ++frame;
        const uint64_t before = g_allocs.load(std::memory_order_relaxed);
        tm->Tick(frame, static_cast<float>(frame) / 30.0f);
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
    }
    // The inverted rate is elapsed seconds over this product: a 10 µs tick of 1,000 schedules
    // gives 1e-8, that is 10 ns each.
    state.counters["ns_per_schedule"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    engine::Engine::Reset();
}
BENCHMARK(BM_TimeManagerTick)->Arg(1000)->Arg(10000);

// The plain form, for comparison.
struct PlainSchedule {
    // A negative runCnt never reaches 0 and repeats for good; a positive one counts down and the
    // entry goes at 0.
    int start = 0, interval = 0, runCnt = -1, last = 0;
    ScheduleCallback callback;
    script::Value args;
};

void PlainPass(std::map<int, PlainSchedule>& table, int c) {
    if (table.empty()) return;
    // Walking a copy keeps the loop off the map's iterators: an id erased by an earlier callback
    // fails the find, and a new one waits for the next pass.
    std::vector<int> ids;
    ids.reserve(table.size());
    for (auto& [id, s] : table) ids.push_back(id);
    std::vector<int> removal;
    for (int id : ids) {
        auto it = table.find(id);
        if (it == table.end()) continue;
        PlainSchedule& s = it->second;
        // With interval 2 and last 0, c = 2 is due and sets last to 2, c = 3 is one short, c = 4
        // is due again.
        if (c < s.start || c - s.last < s.interval) continue;
        if (s.runCnt > 0) --s.runCnt;
        if (s.runCnt != 0)
            s.last = c;
        else
            removal.push_back(id);
        if (s.callback) s.callback(s.args);
    }
    for (int id : removal) table.erase(id);
}

void BM_PlainMapTick(benchmark::State& state) {
    std::map<int, PlainSchedule> frames, times;
    ScheduleCallback cb = [](const script::Value&) { ++g_runs; };
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        PlainSchedule s;
        s.interval = (i / 2) % 2 + 1;
        s.callback = cb;
        (i % 2 == 0 ? frames : times)[i + 1] = s;
    }
    int frame = 1;
    uint64_t allocs = 0;
    for (auto _ : state) {
        ++frame;
        const uint64_t before = g_allocs.load(std::memory_order_relaxed);
        PlainPass(frames, frame);
        PlainPass(times, frame);  // frame-numbered stand-in for the clock
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
    }
    state.counters["ns_per_schedule"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainMapTick)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
