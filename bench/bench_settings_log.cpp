// The log listener's file step against a plain fwrite loop, and the settings
// store's rewrite-on-every-save against a single serialisation and write.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 100000;
constexpr int kSaves = 1000;
// With kSaves at 1000, the save loop goes round these keys five times.
constexpr int kKeys = 200;

const std::string kCondition = "2026/04/08 12:00:00 -> Log: CNetMonitor.onUpdate delivered 10 messages";
const std::string kStack = "at CNetMonitor.onUpdate\nat CUpdatework.Update";

// Must be the first local in a benchmark: it is then destroyed last, after the objects that may
// still use the folder. The process id in the name keeps concurrent runs apart.
struct Folder {
    fs::path dir;
    Folder() {
        dir = fs::temp_directory_path() / ("bench-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Engine::Reset();
        engine::Application::SetPersistentDataPath(dir.string());
        engine::Application::SetStreamingAssetsPath(dir.string());
    }
    ~Folder() {
        engine::Engine::Reset();
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_LogListener_100kLines(benchmark::State& state) {
    Folder f;
    DB::IsActive = true;
    DB::IsActiveHttp = false;
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Main Camera");
    DB* db = DB::getInstance();
    for (auto _ : state) {
        // Starts the iteration without the previous one's log, so file_bytes below gives the size
        // after one pass of kLines, not a running total. Removing a file that does not exist is
        // not an error.
        fs::remove(DB::LogFilePath());
        for (int i = 0; i < kLines; ++i) db->LogCallbackHandler(kCondition, kStack, engine::LogType::Log);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["file_bytes"] = double(fs::file_size(DB::LogFilePath()));
    // Drops the shared instance while the folder still exists, since f is destroyed only on
    // return.
    DB::mInstance.reset();
}

void BM_PlainFwrite_100kLines(benchmark::State& state) {
    Folder f;
    const std::string path = (f.dir / "plain_log.txt").string();
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        for (int i = 0; i < kLines; ++i) {
            // Built anew for each line, so the yardstick pays for string assembly as well as for
            // the write.
            std::string record = "\nLog " + kCondition + "\n" + kStack;
            std::fwrite(record.data(), 1, record.size(), out);
        }
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

GameData::Dictionary Settings() {
    GameData::Dictionary d = GameData::Dictionary::object();
    for (int k = 0; k < kKeys; ++k) d["key_" + std::to_string(k)] = k;
    return d;
}

void BM_GameDataSave_1000x200Keys(benchmark::State& state) {
    Folder f;
    DB::IsActive = false;  // measure the store, not its log lines
    GameData::ResetForTests();
    GameData::m_gameData = std::make_shared<GameData::Dictionary>(Settings());
    GameData* gd = GameData::getInstance();
    for (auto _ : state) {
        // The keys repeat those made by Settings(): i = 200 maps back to key_0, so saves overwrite
        // entries and the dictionary stays at 200 keys throughout.
        for (int i = 0; i < kSaves; ++i) gd->Save("key_" + std::to_string(i % kKeys), i);
    }
    state.SetItemsProcessed(state.iterations() * kSaves);
    // The flag is static and would otherwise stay off for benchmarks run later in this process.
    DB::IsActive = true;
    GameData::ResetForTests();
}

void BM_OneSerialiseAndWrite_200Keys(benchmark::State& state) {
    Folder f;
    GameData::Dictionary d = Settings();
    const std::string path = (f.dir / "once.txt").string();
    for (auto _ : state) {
        std::string text = d.dump();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_LogListener_100kLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFwrite_100kLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDataSave_1000x200Keys)->Unit(benchmark::kMillisecond);
// One iteration here is a single write, while the store's is 1000 saves, so that benchmark's
// milliseconds read directly as microseconds per save: 50 ms there means 50 us a save.
BENCHMARK(BM_OneSerialiseAndWrite_200Keys)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
