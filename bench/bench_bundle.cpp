// Bundle opening and image decoding, each beside its yardstick:
//   open + parse a 1 MB / 8 MB / 50 MB bundle (mostly texture data)  vs  reading the file's bytes (page cache)
//   1,000 small template bundles opened, main asset taken, unloaded, one after another
//   a 2048x2048 PNG decoded into a texture  vs  libpng's own read loop
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/AssetBundle.h"
#include "engine/Assets.h"
#include "engine/Engine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Created on first use, removed at exit.
struct BenchDir {
    // The process id keeps two runs at the same time from writing into each other's files. As a
    // member initializer this is set before the constructor body creates the directory.
    fs::path path = fs::temp_directory_path() / ("bench_bundle_" + std::to_string(::getpid()));
    BenchDir() { fs::create_directories(path); }
    ~BenchDir() {
        // The error_code overload reports failure without throwing, which matters in a destructor
        // that runs during exit.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& Dir() {
    static BenchDir d;
    return d.path;
}

// A linear congruential generator with a fixed seed, so every run gets identical bytes. The state
// wraps modulo 2^32 and bits 16 to 23 are taken, because the low bits of such a generator repeat
// quickly; the first byte is 220.
std::vector<uint8_t> Pixels(size_t n) {
    std::vector<uint8_t> px(n);
    uint32_t x = 12345;
    for (auto& b : px) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return px;
}

// A bundle of about `bytes` bytes: one RGBA texture and a template.
std::string TextureBundle(size_t bytes) {
    fs::path path = Dir() / ("tex_" + std::to_string(bytes) + ".ab");
    // The byte count in the name is the cache key: the open benchmark and its raw-read yardstick
    // share one file, and repeated calls skip the costly build.
    if (fs::exists(path)) return path.string();
    // Finds the largest square of 4-byte pixels that fits: 1 MiB gives side 512 exactly, 8 MiB
    // gives 1448 and 50 MiB gives 3620.
    int side = 1;
    while (size_t(side + 1) * size_t(side + 1) * 4 <= bytes) ++side;
    Texture2D t("big", 0, 0);
    t.SetPixelData(side, side, TextureFormat::RGBA32, Pixels(size_t(side) * side * 4));
    BundleWriter w("tex_" + std::to_string(bytes), BundleKind::Asset);
    int id = w.AddTexture(t);
    w.AddTemplate("holder", {{"name", "holder"}});
    w.SetMainAsset(id, AssetKind::Texture);
    std::string error;
    if (!w.WriteFile(path.string(), error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
    return path.string();
}

void BM_BundleOpen(benchmark::State& state) {
    // The argument counts MiB; the shift turns 8 into 8,388,608 bytes.
    std::string path = TextureBundle(size_t(state.range(0)) << 20);
    for (auto _ : state) {
        Ref<AssetBundle> b = AssetBundle::LoadFromFile(path);
        benchmark::DoNotOptimize(b->GetMainAsset().get());
        b->Unload(true);
    }
    // Uses the size on disk, container overhead included, so the rate compares directly with the
    // raw read.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
}
BENCHMARK(BM_BundleOpen)->Arg(1)->Arg(8)->Arg(50)->Unit(benchmark::kMillisecond);

// Yardstick: the same file's bytes read into memory.
void BM_BundleRawRead(benchmark::State& state) {
    std::string path = TextureBundle(size_t(state.range(0)) << 20);
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        // A new buffer each pass, so its allocation and zero fill are part of the measured time.
        std::vector<char> bytes(fs::file_size(path));
        in.read(bytes.data(), std::streamsize(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(path)));
}
BENCHMARK(BM_BundleRawRead)->Arg(1)->Arg(8)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SmallTemplateBundles(benchmark::State& state) {
    constexpr int kCount = 1000;
    // The library may call this function several times while choosing an iteration count; the
    // static makes the bundles get written once, before timing starts.
    static std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kCount; ++i) {
            std::string name = "tpl_" + std::to_string(i);
            BundleWriter w(name, BundleKind::Asset);
            int id = w.AddTemplate(
                name, {{"name", name}, {"position", {1, 2, 3}}, {"children", {{{"name", "a"}}, {{"name", "b"}}}}});
            w.SetMainAsset(id, AssetKind::Template);
            std::string path = (Dir() / (name + ".ab")).string(), error;
            w.WriteFile(path, error);
            out.push_back(path);
        }
        return out;
    }();
    for (auto _ : state) {
        for (const std::string& p : paths) {
            Ref<AssetBundle> b = AssetBundle::LoadFromFile(p);
            Ref<Object> main = b->GetMainAsset();
            b->Unload(false);
            benchmark::DoNotOptimize(main.get());
        }
        // The main assets' references are gone by now, and the sweep of the whole batch is kept
        // out of the per-bundle time.
        state.PauseTiming();
        AssetBundle::UnloadUnusedAssets();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
    // Rate divides the bundle count by the elapsed seconds and invert flips it, giving seconds per
    // bundle: 1,000 bundles in 20 ms is 0.00002, shown as 20u.
    state.counters["us_per_bundle"] = benchmark::Counter(double(state.iterations()) * kCount,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SmallTemplateBundles)->Unit(benchmark::kMillisecond);

const std::string& Png2048() {
    static std::string bytes = [] {
        // A smooth picture with some noise: a realistic compression ratio.
        std::vector<uint8_t> px(size_t(2048) * 2048 * 4);
        std::vector<uint8_t> noise = Pixels(px.size());
        for (size_t y = 0; y < 2048; ++y) {
            for (size_t x = 0; x < 2048; ++x) {
                uint8_t* p = &px[(y * 2048 + x) * 4];
                // Masking keeps the noise between 0 and 7. Near the right edge x / 8 reaches 255,
                // so the red sum can be 262 and wraps to 6.
                const uint8_t n = noise[(y * 2048 + x) * 4] & 7;
                p[0] = uint8_t(x / 8 + n), p[1] = uint8_t(y / 8 + n), p[2] = uint8_t((x + y) / 16), p[3] = 255;
            }
        }
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = 2048;
        image.height = 2048;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With a null buffer libpng only computes the size needed; the second call writes the
        // data. A row stride of 0 means tightly packed rows.
        png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr);
        std::string out(size, '\0');
        png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr);
        out.resize(size);
        return out;
    }();
    return bytes;
}

void BM_PngDecodeTexture(benchmark::State& state) {
    const std::string& png = Png2048();
    for (auto _ : state) {
        Texture2D t("png", 0, 0);
        if (!t.LoadImage(png)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(t.GetPixelData().data());
    }
    // Counts decoded bytes, 16,777,216 per image, as the libpng yardstick does, not the compressed
    // size.
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
}
BENCHMARK(BM_PngDecodeTexture)->Unit(benchmark::kMillisecond);

// Yardstick: libpng's simplified read into a buffer of its own.
void BM_PngDecodeLibpng(benchmark::State& state) {
    const std::string& png = Png2048();
    for (auto _ : state) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        // Must follow the begin call, which fills in the file's own format, and precede
        // PNG_IMAGE_SIZE, which depends on it.
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
}
BENCHMARK(BM_PngDecodeLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
