// Asset lookups and the byte disguise, each beside its yardstick in the same run:
//   CDefaultAssetManager::CheckAsset, 50,000-row catalogue, 10,000 queries
//       vs  an unordered_map lookup plus one stat() per query
//   CLoaderManager::GetDependencyAssets on a 1 MB table (kept after the first read; file
//       presence kept per folder while the folders do not change)
//       vs  a map lookup plus the stat() calls of an unkept check (the table's, and two per
//       bundle named)
//   RC4 over 50 MB  vs  `openssl enc -rc4` (legacy provider) on the same bytes
//   300 queued loads of small bundles, frames 2 ms apart: frames to drain (three a frame
//       at best: 100) and main-thread time per frame and per load  vs  opening the same
//       bundles, taking the main asset and unloading on the calling thread
// Counters: "ratio" is our time over the yardstick's (RC4: our throughput over openssl's).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "system/assets/CLoader/CLoaderManager.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/core/settings/GameData.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/RC4Blur.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/settings/GlobalPath.h"

namespace fs = std::filesystem;

namespace {

// One folder tree for the whole run, named with the process id so that two runs at the same time
// don't share files. The constructor makes the writable, shipped and application folders before it
// points the engine at them, and the path classes are reset last, once the new folders are set.
struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("bench_assets_" + std::to_string(::getpid()));
    BenchDir() {
        fs::create_directories(path / "w" / "assets");
        fs::create_directories(path / "r" / "assets");
        fs::create_directories(path / "app" / "Data");
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::Application::SetPersistentDataPath((path / "w").string());
        engine::Application::SetStreamingAssetsPath((path / "r").string());
        engine::Application::SetDataPath((path / "app" / "Data").string());
        GlobalPath::ResetForTests();
        CLoader::CLoaderPath::ResetForTests();
    }
    ~BenchDir() {
        // The error code form doesn't throw, which matters in a destructor that runs at program
        // exit. If the removal fails, the folder simply stays behind.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The tree is built on the first call and removed when the program ends. Benchmarks call this for
// its side effect too: without it the paths they ask for would not point into the temporary tree.
// Later calls only return the path and set nothing again.
const fs::path& Dir() {
    static BenchDir d;
    return d.path;
}

std::string RowName(int i) { return "ava_n_" + std::to_string(i); }

// Queries spread over the catalogue; none is on the device, so each one
// reaches the file-status call.
std::vector<std::string> Queries() {
    std::vector<std::string> q;
    // 7919 shares no factor with 50000, so the 10,000 numbers are all different and jump about the
    // table: i = 1 gives 7919, and i = 7 gives 55433 - 50000 = 5433. The largest product, 9999 *
    // 7919, is about 79 million and fits an int.
    for (int i = 0; i < 10000; ++i) q.push_back(RowName((i * 7919) % 50000));
    return q;
}

// Seconds per query, left here by the yardstick for the benchmark after it. Zero means the
// yardstick has not run, and then no ratio is reported.
double g_checkYardstick = 0;

void BM_CheckAsset_Yardstick_MapPlusStat(benchmark::State& state) {
    Dir();
    std::unordered_map<std::string, int> rows;
    // The keys carry the ".ab" ending because the timed loop adds it to each query before the
    // lookup. Every query therefore hits a row, and the stat follows regardless.
    for (int i = 0; i < 50000; ++i) rows.emplace(RowName(i) + ".ab", i);
    const std::vector<std::string> q = Queries();
    const std::string folder = GlobalPath::PATH_ASSETBUNDLE();
    struct stat st;
    // Timed by hand beside the library's own clock, because another benchmark needs this figure as
    // a plain number to divide by.
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        for (const std::string& name : q) {
            const std::string file = name + ".ab";
            benchmark::DoNotOptimize(rows.find(file));
            benchmark::DoNotOptimize(::stat((folder + file).c_str(), &st));
        }
        n += static_cast<int64_t>(q.size());
    }
    g_checkYardstick = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(n);
    state.counters["us_per_query"] = g_checkYardstick * 1e6;
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_CheckAsset_Yardstick_MapPlusStat)->Unit(benchmark::kMillisecond);

void BM_CheckAsset_50kRows_10kQueries(benchmark::State& state) {
    Dir();
    CDefaultAssetManager cat;
    std::string table;
    // Rows look like "2|0|ava_n_5.ab" for i = 5: the first column cycles through 1 to 4, the
    // second stays 0. The names match those made by Queries, so each query finds its row.
    for (int i = 0; i < 50000; ++i) table += std::to_string(1 + i % 4) + "|0|" + RowName(i) + ".ab\n";
    cat.ParseTables(table, "ui_main|.ab\n");
    cat.default_npc = "ava_n_default";
    const std::vector<std::string> q = Queries();
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        for (const std::string& name : q) benchmark::DoNotOptimize(cat.CheckAsset(name));
        n += static_cast<int64_t>(q.size());
    }
    const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(n);
    // Proves that the timed path was the intended one: q[0] is "ava_n_0", which has a row but no
    // file, so the default name must come back. It runs after the time is taken and costs the
    // result nothing.
    if (cat.CheckAsset(q[0]) != "ava_n_default") state.SkipWithError("unexpected substitute");
    state.counters["us_per_query"] = per * 1e6;
    if (g_checkYardstick > 0) state.counters["ratio"] = per / g_checkYardstick;
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_CheckAsset_50kRows_10kQueries)->Unit(benchmark::kMillisecond);

// A table of about 1 MB: rows of effects with two dependencies each.
const std::string& DependencyTableText() {
    static std::string text = [] {
        std::string t = "{\n";
        // The size ends the loop, not a row count. A row with a four-digit number takes 53 bytes
        // and one with five digits 56, so 1 MiB holds roughly 19,000 rows, close to the 20,000 in
        // the yardstick's map.
        for (int i = 0; t.size() < (1u << 20); ++i) {
            t += "  \"efx_" + std::to_string(i) + ".ab\": [\"tex_" + std::to_string(i) + "_a.ab\", \"tex_" +
                 std::to_string(i) + "_b.ab\"],\n";
        }
        // Every row above ends in a comma, so this last one, without a comma, is what keeps the
        // text valid JSON.
        t += "  \"efx_end.ab\": []\n}\n";
        return t;
    }();
    return text;
}

double g_depsYardstick = 0;
// Must name a row present in both the yardstick's map and the generated table. The yardstick uses
// the result of find without testing it, so a key outside 0 to 19999 would break it.
const char* const kDepsKey = "efx_1234";

// Each call makes seven stat calls: one for the table, two for each of the two dependencies and
// two for the bundle itself. The results are not looked at, since only their cost counts.
void BM_Dependencies_Yardstick_MapPlusStats(benchmark::State& state) {
    Dir();
    std::map<std::string, std::vector<std::string>, std::less<>> map;
    for (int i = 0; i < 20000; ++i)
        map["efx_" + std::to_string(i) + ".ab"] = {"tex_" + std::to_string(i) + "_a.ab",
                                                   "tex_" + std::to_string(i) + "_b.ab"};
    const std::string table = CLoaderManager::DependencyTablePath();
    const std::string persis = CLoader::CLoaderPath::GetABPathPersis(),
                      shipped = CLoader::CLoaderPath::GetABPathStreaming(false);
    struct stat st;
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::stat(table.c_str(), &st));
        auto it = map.find(std::string(kDepsKey) + ".ab");
        std::vector<std::string> out;
        for (const std::string& d : it->second) {
            // Drops the three characters of ".ab", so "tex_1234_a.ab" becomes "tex_1234_a". The
            // list ends up with both dependencies first and the requested bundle last, three names
            // in all.
            std::string name = d.substr(0, d.size() - 3);
            benchmark::DoNotOptimize(::stat((persis + name + ".ab").c_str(), &st));
            benchmark::DoNotOptimize(::stat((shipped + name + ".ab").c_str(), &st));
            out.push_back(std::move(name));
        }
        benchmark::DoNotOptimize(::stat((persis + kDepsKey + ".ab").c_str(), &st));
        benchmark::DoNotOptimize(::stat((shipped + kDepsKey + ".ab").c_str(), &st));
        out.emplace_back(kDepsKey);
        benchmark::DoNotOptimize(out);
        ++n;
    }
    g_depsYardstick = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(n);
    state.counters["us_per_call"] = g_depsYardstick * 1e6;
}
BENCHMARK(BM_Dependencies_Yardstick_MapPlusStats);

void BM_GetDependencyAssets_1MB(benchmark::State& state) {
    Dir();
    const std::string path = CLoaderManager::DependencyTablePath();
    // The unnamed stream closes at the end of this statement, so the table is complete on disk
    // before anything reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << DependencyTableText();
    // As on a device, the bundle folders were written long before this run:
    // a folder changed in the last seconds is not trusted for kept answers.
    for (const std::string& folder :
         {CLoader::CLoaderPath::GetABPathPersis(), CLoader::CLoaderPath::GetABPathStreaming(false),
          fs::path(path).parent_path().string() + "/"}) {
        std::error_code ec;
        // Has to come after the table is written, because creating a file renews its folder's
        // time. The error code is ignored, so a folder that can't be changed doesn't stop the run.
        fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::minutes(1), ec);
    }
    CLoaderManager facade;
    // This untimed call takes the cost of reading and parsing the table, so the loop measures only
    // the kept answer. Three names are expected: two dependencies and the bundle itself.
    if (facade.GetDependencyAssets(kDepsKey).size() != 3) state.SkipWithError("table not read");
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(facade.GetDependencyAssets(kDepsKey));
        ++n;
    }
    const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(n);
    state.counters["us_per_call"] = per * 1e6;
    state.counters["table_bytes"] = double(DependencyTableText().size());
    if (g_depsYardstick > 0) state.counters["ratio"] = per / g_depsYardstick;
}
BENCHMARK(BM_GetDependencyAssets_1MB);

constexpr size_t kRc4Bytes = 50u << 20;
const char* const kRc4Pass = "bundle-pass";

const std::string& Rc4File() {
    static std::string path = [] {
        std::string p = (Dir() / "rc4.bin").string();
        std::string data(kRc4Bytes, '\0');
        uint32_t x = 7;
        for (char& c : data) {
            // A fixed seed gives the same bytes in every run. The byte comes from bits 16 to 23,
            // as the low bits of such a generator repeat quickly. From 7 the first x is
            // 3429651764, which shifted by 16 is 52332, and its low byte is 108.
            x = x * 1103515245u + 12345u;
            c = char(x >> 16);
        }
        std::ofstream(p, std::ios::binary) << data;
        return p;
    }();
    return path;
}

double g_opensslSeconds = 0;

void BM_RC4_Yardstick_OpensslEnc_50MB(benchmark::State& state) {
    std::string hex;
    // The -K option wants the key as hex digits, two per byte: 'b' is 0x62 and becomes "62".
    // Reading the characters as unsigned keeps c >> 4 within 0 to 15, the range of the digit
    // table.
    for (unsigned char c : std::string(kRc4Pass)) {
        static const char* d = "0123456789abcdef";
        hex += d[c >> 4];
        hex += d[c & 15];
    }
    // Output goes to /dev/null so that no disk writing is timed, but process start and reading the
    // file are part of the figure. Messages are dropped too; a failure shows only in the exit
    // status.
    const std::string cmd = "openssl enc -rc4 -provider legacy -provider default -K " + hex + " -nosalt -in " +
                            Rc4File() + " -out /dev/null 2>/dev/null";
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("openssl enc -rc4 failed");
            // Leaving here keeps g_opensslSeconds at zero, so the RC4 benchmark below still runs
            // but reports no ratio.
            return;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The work happens in a child process, whose processor time the library would not see, so
        // the measured wall time is handed over. UseManualTime in the registration requires this
        // call in each iteration.
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    g_opensslSeconds = total / double(n);
    state.counters["MB_per_s"] = double(kRc4Bytes) / (1 << 20) / g_opensslSeconds;
    state.SetBytesProcessed(int64_t(kRc4Bytes) * n);
}
BENCHMARK(BM_RC4_Yardstick_OpensslEnc_50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RC4Blur_50MB(benchmark::State& state) {
    std::string data;
    {
        std::ifstream in(Rc4File(), std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
    }
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The buffer is not refilled between passes, so each one starts from what the last left
        // there. The file was read beforehand and is not in this time.
        CLoader::RC4Blur::Apply(kRc4Pass, reinterpret_cast<uint8_t*>(data.data()), data.size());
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++n;
    }
    const double per = total / double(n);
    state.counters["MB_per_s"] = double(kRc4Bytes) / (1 << 20) / per;
    // Turned round compared with the other ratios: the yardstick's seconds are on top, so higher
    // is better. With 0.30 s for openssl and 0.20 s here it gives 1.5.
    if (g_opensslSeconds > 0) state.counters["ratio_throughput"] = g_opensslSeconds / per;
    state.SetBytesProcessed(int64_t(kRc4Bytes) * n);
}
BENCHMARK(BM_RC4Blur_50MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// A fresh engine with a main camera, settings and the loader on it; 300
// small template bundles in the local folder.
CLoader::CLoaderManager* FreshLoader(std::vector<std::string>* names) {
    Dir();
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    // Set again on every call, because Dir() sets these only the first time and the engine has
    // just been reset.
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetPersistentDataPath((Dir() / "w").string());
    engine::Application::SetStreamingAssetsPath((Dir() / "r").string());
    engine::Application::SetDataPath((Dir() / "app" / "Data").string());
    fs::create_directories(Dir() / "res" / "txt");
    // Written and closed before Init below. The hosts in it all point at the local machine.
    std::ofstream((Dir() / "res" / "txt" / "data_game.json").string())
        << R"({"packgeType":4,"platformMacro":13,"bigVersion":1,"bundleVersionCode":"1",)"
           R"("server_host":"127.0.0.1:1","content_host":"127.0.0.1:1","test_host":"127.0.0.1:1"})";
    engine::Resources::SetRoot((Dir() / "res").string());
    GameData::ResetForTests();
    GlobalPath::ResetForTests();
    GameData::getInstance()->Init();
    CLoader::CPoolManager::ResetForTests();
    CLoader::CLoaderPath::ResetForTests();
    // Two different classes share this name: the global one, and the one in CLoader that it hands
    // out through Loader(). Both instances are dropped so that no queue or kept state passes from
    // one run to the next.
    CLoaderManager::m_instance.reset();
    CLoader::CLoaderManager::m_instance.reset();
    static engine::Ref<engine::GameObject> camera;
    camera = engine::GameObject::Create("Main Camera");
    CLoader::CLoaderManager* loader = CLoaderManager::GetInstance()->Loader();
    for (int i = 0; i < 300 && names; ++i) {
        const std::string name = "efx_small_" + std::to_string(i);
        const fs::path file = fs::path(CLoader::CLoaderPath::GetABPathPersis()) / (name + ".ab");
        // The bundles outlive an engine reset, since they lie in the temporary tree. Only the
        // first call writes them; later calls just collect the names.
        if (!fs::exists(file)) {
            fs::create_directories(file.parent_path());
            engine::BundleWriter w(name, engine::BundleKind::Asset);
            int id = w.AddTemplate(name, nlohmann::json{{"name", name}});
            w.SetMainAsset(id, engine::AssetKind::Template);
            std::string bytes, error;
            w.WriteMemory(bytes, error);
            std::ofstream(file, std::ios::binary) << bytes;
        }
        names->push_back(name);
    }
    return loader;
}

// Held in microseconds per load, unlike the yardsticks above, which keep seconds.
double g_syncLoadUs = 0;

// The same 300 bundles opened, main asset taken and unloaded on the calling
// thread: what the main thread would pay per load without the queue.
void BM_Queue_Yardstick_SyncOpenTakeUnload(benchmark::State& state) {
    std::vector<std::string> names;
    if (!FreshLoader(&names)) {
        state.SkipWithError("no loader");
        return;
    }
    const std::string folder = CLoader::CLoaderPath::GetABPathPersis();
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        for (const std::string& name : names) {
            engine::Ref<engine::AssetBundle> b = engine::AssetBundle::LoadFromFile(folder + name + ".ab");
            benchmark::DoNotOptimize(b->GetMainAsset());
            b->Unload(true);
        }
        n += static_cast<int64_t>(names.size());
    }
    g_syncLoadUs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e6 / double(n);
    state.counters["us_per_load"] = g_syncLoadUs;
    engine::Engine::Reset();
}
BENCHMARK(BM_Queue_Yardstick_SyncOpenTakeUnload)->Unit(benchmark::kMillisecond);

void BM_Queue_300SmallBundles(benchmark::State& state) {
    double frames = 0, mainUs = 0, worstUs = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> names;
        CLoader::CLoaderManager* loader = FreshLoader(&names);
        if (!loader) {
            state.SkipWithError("no loader");
            return;
        }
        engine::Engine& e = engine::Engine::Instance();
        // One frame outside the timing lets the new engine do its first-frame work before the
        // loads are queued.
        e.Frame(1.0f / 30);
        state.ResumeTiming();
        int answered = 0;
        for (const std::string& n : names) {
            // Only a callback that brings an object counts. A failed load leaves the count short,
            // so the loop below runs on to its time limit and the benchmark reports an error
            // instead of a good-looking figure.
            loader->ABLoadAsyn(
                n,
                [&](const std::string&, engine::Ref<engine::Object> o, const script::Value&) { answered += o ? 1 : 0; },
                CLoader::LoadType::Com, false, false, {});
        }
        int f = 0;
        double spent = 0;
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (answered < int(names.size()) && std::chrono::steady_clock::now() < cap) {
            auto t0 = std::chrono::steady_clock::now();
            e.Frame(1.0f / 30);
            const double us = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e6;
            spent += us;
            worstUs = std::max(worstUs, us);
            ++f;
            // Bundle reads finish on worker threads; a game frame leaves them
            // far more than this.
            state.PauseTiming();
            // The pause keeps this sleep out of the library's time, and "spent" never includes it,
            // being measured around Frame alone.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            state.ResumeTiming();
        }
        if (answered != int(names.size())) {
            state.SkipWithError("loads did not drain");
            return;
        }
        frames += f;
        // Adds this run's average time per frame, so dividing by the runs later gives a mean of
        // averages. The worst frame, in contrast, is kept across all runs.
        mainUs += spent / f;
        ++runs;
        state.PauseTiming();
        engine::Engine::Reset();
        state.ResumeTiming();
    }
    state.counters["frames_to_drain"] = frames / double(runs);
    state.counters["us_per_frame"] = mainUs / double(runs);
    state.counters["worst_frame_us"] = worstUs;
    // Main-thread time per load: all frames' time over the 300 loads.
    const double perLoad = mainUs / double(runs) * (frames / double(runs)) / 300.0;
    // For example, 500 us a frame over 120 frames is 60,000 us, or 200 us for each of the 300
    // loads.
    state.counters["main_us_per_load"] = perLoad;
    if (g_syncLoadUs > 0) state.counters["ratio_per_load"] = perLoad / g_syncLoadUs;
}
// The count is fixed because the library would otherwise choose it from the timed part alone,
// repeating the much longer untimed set-up and sleeps many times.
BENCHMARK(BM_Queue_300SmallBundles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Benchmarks run in the order they are registered, which puts each yardstick before the benchmark
// that divides by it. A filter that leaves a yardstick out only loses the ratio.
BENCHMARK_MAIN();
