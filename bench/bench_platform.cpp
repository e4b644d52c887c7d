// The PC key pass of one frame with no key pressed (the common case), beside
// its yardstick: the bare loop that asks the engine about every code of the
// key range twice, which is what the pass must at least do.

#include <benchmark/benchmark.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "system/platform/WindowsRatio.h"

namespace {

void BM_KeyPassIdleFrame(benchmark::State& state) {
    engine::Engine::Reset();
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    for (auto _ : state) WindowsRatio::PassKeys();
}
BENCHMARK(BM_KeyPassIdleFrame);

void BM_RawKeyLoopIdleFrame(benchmark::State& state) {
    engine::Engine::Reset();
    for (auto _ : state) {
        int hits = 0;
        for (int code = 1; code < 340; ++code) {
            const auto key = static_cast<engine::Key>(code);
            hits += engine::Input::GetKeyUp(key) + engine::Input::GetKeyDown(key);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_RawKeyLoopIdleFrame);

}  // namespace

BENCHMARK_MAIN();
