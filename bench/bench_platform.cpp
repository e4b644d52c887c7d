// The PC key pass of one frame with no key pressed (the common case), beside
// its yardstick: the bare loop that asks the engine about every code of the
// key range twice, which is what the pass must at least do. The hall pipe's
// cipher over 64 KiB frames, beside the bare block cipher over the same bytes
// without the chaining mode (the least any mode of it costs).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "system/platform/Crypter.h"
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

constexpr size_t kFrameBytes = 64 * 1024;
const std::vector<uint8_t> kPipeKey(16, 0x5A);

void BM_PipeEncrypt64K(benchmark::State& state) {
    const std::vector<uint8_t> data(kFrameBytes, 0x33);
    for (auto _ : state) benchmark::DoNotOptimize(XoGameMsg::Crypter::Encrypt(data, kPipeKey));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_PipeEncrypt64K);

void BM_PipeDecrypt64K(benchmark::State& state) {
    const auto cipher = XoGameMsg::Crypter::Encrypt(std::vector<uint8_t>(kFrameBytes, 0x33), kPipeKey);
    for (auto _ : state) benchmark::DoNotOptimize(XoGameMsg::Crypter::Decrypt(cipher, kPipeKey));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_PipeDecrypt64K);

void BM_BareBlockCipher64K(benchmark::State& state) {
    std::vector<uint8_t> data(kFrameBytes, 0x33);
    for (auto _ : state) {
        for (size_t i = 0; i < data.size(); i += 8) {
            XoGameMsg::Crypter::Block b;
            std::memcpy(b.data(), data.data() + i, 8);
            b = XoGameMsg::Crypter::EncipherBlock(b, kPipeKey);
            std::memcpy(data.data() + i, b.data(), 8);
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_BareBlockCipher64K);

}  // namespace

BENCHMARK_MAIN();
