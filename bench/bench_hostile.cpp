// Peak memory of hostile content beside the normal content it poses as, in
// one run: each case runs in a child process forked from this one and its
// peak resident memory (wait4) less that of a child doing nothing is the
// counter "peak_MiB". Pairs:
//  - scripts: a 16 MiB string built, beside string.rep asking for 2 GiB and
//    a table grown without end, in a state capped at 64 MiB;
//  - word lists: 10,000 words, beside one line of 8 MiB;
//  - hot-update lists: 1,000 lines, beside 16 MiB of lines (the byte bound)
//    that pass the line bound;
//  - bundles (made by tests/engine/bundle_fixtures.py): a small bundle,
//    beside a 3 MB entry declaring 500 MiB and twelve textures decoding one
//    small PNG (48 MiB) under a texture budget of 16 MiB.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/AssetBundle.h"
#include "engine/Assets.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "script/LuaServer.h"
#include "system/launcher/hotfix/HotfixData.h"
#include "system/ui/text/TrieFilter.h"
#include "system/ui/text/WordListReader.h"

namespace {

namespace fs = std::filesystem;

// Peak resident KiB of a child running work (exit status 0 expected).
long PeakKiB(const std::function<void()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return use.ru_maxrss;
}

const std::string& Fixtures() {
    static const std::string dir = [] {
        const std::string d = (fs::temp_directory_path() / ("bench-hostile-" + std::to_string(getpid()))).string();
        const std::string cmd = "python3 " GAME_SOURCE_DIR "/tests/engine/bundle_fixtures.py hostile " + d;
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "bundle fixtures failed\n");
        return d;
    }();
    return dir;
}

void Measure(benchmark::State& state, const std::function<void()>& work) {
    static const long nothing = PeakKiB([] {});
    long peak = 0;
    for (auto _ : state) peak = PeakKiB(work);
    state.counters["peak_MiB"] = peak < 0 ? -1.0 : double(peak - nothing) / 1024.0;
}

void Script(const char* code) {
    script::SandboxOptions o;
    o.memoryBytes = size_t(64) << 20;
    o.callbackSeconds = 0;
    script::LuaServer server(false, o);
    server.SetErrorHook([](const std::string&) {});
    luaL_dostring(server.State(), code);
}

void Words(const std::string& bytes) {
    WordListReader reader(bytes);
    Orvel::Util::TrieFilter filter;
    while (std::optional<std::u16string> line = reader.ReadLine()) filter.AddKey(*line);
}

void List(size_t lines) {
    std::string body;
    body.reserve(lines * 44);
    for (size_t i = 0; i < lines && body.size() < (size_t(16) << 20); ++i)
        body += "m/s" + std::to_string(i) + ".lua|1|0cc175b9c0f1b6a831c399e269772661\n";
    const auto parsed = hotfix::ParseList(body, 100000);
    if (parsed) {
        hotfix::FileTable table;
        table.Add(HotfixResource::lua, "http://h/data/1/", "/w/lua/", *parsed);
    }
}

void Bundle(const char* file, uint64_t budget) {
    engine::RegisterEngineComponents();
    engine::Log::SetLogHandler([](engine::LogType, const std::string&, const std::string&) {});
    engine::Texture2D::SetPixelBudget(budget);
    engine::Ref<engine::AssetBundle> b = engine::AssetBundle::LoadFromFile(Fixtures() + "/" + file);
    if (b) b->Unload(true);
}

}  // namespace

static void BM_ScriptNormal16MiBString(benchmark::State& s) {
    Measure(s, [] { Script("local s = string.rep('x', 16 * 1024 * 1024)"); });
}
static void BM_ScriptHostileRep2GiB(benchmark::State& s) {
    Measure(s, [] { Script("local s = string.rep('x', 2 ^ 31)"); });
}
static void BM_ScriptHostileEndlessTable(benchmark::State& s) {
    Measure(s, [] { Script("local t = {} for i = 1, 1e9 do t[i] = tostring(i) end"); });
}
static void BM_WordsNormal10000(benchmark::State& s) {
    std::string list;
    for (int i = 0; i < 10000; ++i) list += "word" + std::to_string(i) + "\n";
    Measure(s, [&] { Words(list); });
}
static void BM_WordsHostile8MiBLine(benchmark::State& s) {
    const std::string list(size_t(8) << 20, 'a');
    Measure(s, [&] { Words(list); });
}
static void BM_ListNormal1000Lines(benchmark::State& s) {
    Measure(s, [] { List(1000); });
}
static void BM_ListHostile16MiB(benchmark::State& s) {
    Measure(s, [] { List(10000000); });
}
static void BM_BundleNormal(benchmark::State& s) {
    Measure(s, [] { Bundle("good.ab", engine::Texture2D::kPixelBudgetBytes); });
}
static void BM_BundleHostileOverdeclared(benchmark::State& s) {
    Measure(s, [] { Bundle("overdeclared.ab", engine::Texture2D::kPixelBudgetBytes); });
}
static void BM_BundleHostileSharedPng(benchmark::State& s) {
    Measure(s, [] { Bundle("shared_png.ab", uint64_t(16) << 20); });
}

BENCHMARK(BM_ScriptNormal16MiBString)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptHostileRep2GiB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptHostileEndlessTable)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordsNormal10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordsHostile8MiBLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListNormal1000Lines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListHostile16MiB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleNormal)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleHostileOverdeclared)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BundleHostileSharedPng)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    (void)Fixtures();  // made here, before any child is forked
    benchmark::RunSpecifiedBenchmarks();
    fs::remove_all(Fixtures());
    return 0;
}
