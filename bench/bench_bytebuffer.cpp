// Frame cutting and message encoding, each beside its floor: a bare memcpy of
// the same bytes in the same reads (timed inside each cutting benchmark too,
// reported as vs_memcpy), and hand-written stores into a raw array.
// Cutting includes copying each body into a package, as the socket does (the
// pool's lock aside); the 30K log line of large frames is silenced.

#include "system/net/CByteBuffer.h"
#include "system/net/CNet/CNetLog.h"
#include "system/net/CDataPackage.h"
#include "system/net/CFrameCutter.h"
#include "system/net/CMsgFrame.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using CNet::CFrameCutter;
using CNet::CMsgFrame;

constexpr size_t kRead = 64 * 1024;

std::vector<uint8_t> Stream(size_t frames, size_t frameSize) {
    std::vector<uint8_t> s;
    s.reserve(frames * frameSize);
    const uint32_t body = static_cast<uint32_t>(frameSize - CMsgFrame::PACKET_HEADER_SIZE);
    std::vector<uint8_t> frame(frameSize, 0x5A);
    for (size_t i = 0; i < frames; ++i) {
        CMsgFrame::EncodeRecvHeader(frame.data(), {static_cast<uint32_t>(i), 1000, body});
        s.insert(s.end(), frame.begin(), frame.end());
    }
    return s;
}

// One pass of the cutter over the stream in reads of readSize; returns the
// frames seen.
uint64_t CutPass(const std::vector<uint8_t>& stream, size_t readSize, CDataPackage& pkg, uint64_t& sum) {
    CFrameCutter cutter;
    uint64_t seen = 0;
    for (size_t at = 0; at < stream.size(); at += readSize) {
        const size_t n = std::min(readSize, stream.size() - at);
        cutter.Feed(std::span<const uint8_t>(stream.data() + at, n),
                    [&](const CMsgFrame::RecvHeader& h, std::span<const uint8_t> body) {
                        CMsgFrame::FillPackage(pkg, h, body);
                        ++seen;
                        sum += pkg.serialno + static_cast<uint64_t>(pkg.GetSize());
                    });
    }
    return seen;
}

// The yardstick: a bare memcpy of the same bytes in the same reads.
void MemcpyPass(const std::vector<uint8_t>& stream, size_t readSize, std::vector<uint8_t>& dst) {
    for (size_t at = 0; at < stream.size(); at += readSize) {
        const size_t n = std::min(readSize, stream.size() - at);
        std::memcpy(dst.data(), stream.data() + at, n);
        benchmark::ClobberMemory();
    }
}

// Each iteration times a cutting pass and a memcpy pass of the same stream,
// one after the other, so both see the same machine; the reported time is
// the cutting pass, and vs_memcpy is its throughput over memcpy's (1 = as
// fast as copying the bytes).
void Cut(benchmark::State& state, size_t frames, size_t frameSize, size_t readSize) {
    using Clock = std::chrono::steady_clock;
    const auto stream = Stream(frames, frameSize);
    const auto quiet = CNet::CNetLog::SetSink([](CNet::CNetLog::Level, std::string_view) {});
    CDataPackage pkg;
    std::vector<uint8_t> dst(readSize);
    double cutSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        uint64_t sum = 0;
        const auto t0 = Clock::now();
        const uint64_t seen = CutPass(stream, readSize, pkg, sum);
        const auto t1 = Clock::now();
        MemcpyPass(stream, readSize, dst);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(sum);
        if (seen != frames) state.SkipWithError("lost frames");
        const double cut = std::chrono::duration<double>(t1 - t0).count();
        cutSeconds += cut;
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(cut);
    }
    CNet::CNetLog::SetSink(quiet);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["vs_memcpy"] = cutSeconds > 0 ? copySeconds / cutSeconds : 0;
}

void Memcpy(benchmark::State& state, size_t frames, size_t frameSize, size_t readSize) {
    const auto stream = Stream(frames, frameSize);
    std::vector<uint8_t> dst(readSize);
    for (auto _ : state) MemcpyPass(stream, readSize, dst);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

// 1,000,000 frames of 32 bytes, in 64 KiB reads.
void BM_CutSmallFrames(benchmark::State& s) { Cut(s, 1'000'000, 32, kRead); }
void BM_MemcpySmallFrames(benchmark::State& s) { Memcpy(s, 1'000'000, 32, kRead); }
// 1,000 frames with 64 KiB bodies, in 64 KiB reads: every frame straddles reads.
constexpr size_t kLargeFrame = 64 * 1024 + CMsgFrame::PACKET_HEADER_SIZE;
void BM_CutLargeFrames(benchmark::State& s) { Cut(s, 1'000, kLargeFrame, kRead); }
void BM_MemcpyLargeFrames(benchmark::State& s) { Memcpy(s, 1'000, kLargeFrame, kRead); }

// One read holding N frames of 32 bytes: the time per frame stays flat as N grows.
void BM_CutOneRead(benchmark::State& s) {
    const auto n = static_cast<size_t>(s.range(0));
    Cut(s, n, 32, n * 32);
}
void BM_MemcpyOneRead(benchmark::State& s) {
    const auto n = static_cast<size_t>(s.range(0));
    Memcpy(s, n, 32, n * 32);
}

// A typical message: ten integers, two texts and a float.
void WriteTypical(CByteBuffer& b) {
    for (int32_t i = 0; i < 10; ++i) b.WriteInt(i * 7919);
    b.WriteString("player_name_01");
    b.WriteString("guild of the northern hills");
    b.WriteFloat(3.25f);
}

void BM_WriteTypicalMessage(benchmark::State& state) {
    CByteBuffer b;
    for (auto _ : state) {
        b.Clear();
        WriteTypical(b);
        benchmark::DoNotOptimize(b.GetSize());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ReadTypicalMessage(benchmark::State& state) {
    CByteBuffer b;
    WriteTypical(b);
    for (auto _ : state) {
        b.Reset();
        int64_t sum = 0;
        for (int i = 0; i < 10; ++i) sum += b.ReadInt();
        auto a = b.ReadString();
        auto g = b.ReadString();
        sum += static_cast<int64_t>(b.ReadFloat()) + static_cast<int64_t>(a.size() + g.size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}

// The floor: the same bytes stored by hand into a fixed array.
void BM_WriteTypicalRaw(benchmark::State& state) {
    uint8_t out[128];
    static constexpr char a[] = "player_name_01";
    static constexpr char g[] = "guild of the northern hills";
    for (auto _ : state) {
        size_t p = 0;
        for (int32_t i = 0; i < 10; ++i) {
            const int32_t v = i * 7919;
            std::memcpy(out + p, &v, 4);
            p += 4;
        }
        out[p++] = sizeof a - 1;
        std::memcpy(out + p, a, sizeof a - 1);
        p += sizeof a - 1;
        out[p++] = sizeof g - 1;
        std::memcpy(out + p, g, sizeof g - 1);
        p += sizeof g - 1;
        const uint32_t f = __builtin_bswap32(std::bit_cast<uint32_t>(3.25f));
        std::memcpy(out + p, &f, 4);
        p += 4;
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_CutSmallFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySmallFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutLargeFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyLargeFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutOneRead)->UseManualTime()->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOneRead)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteTypicalMessage);
BENCHMARK(BM_ReadTypicalMessage);
BENCHMARK(BM_WriteTypicalRaw);

BENCHMARK_MAIN();
