// On-demand downloads and the name disguise, each beside its yardstick:
//   500 small bundles through CAssetLoaderManager (size probe, then three
//       requests in flight) from the tests' Python HTTP peer on loopback
//       vs  `curl --parallel --parallel-max 3` fetching the same 500 addresses
//   StringBlur::Enblur / CLoadBlur::EnblurFileName per name (and the cached
//       form a hot loader uses)  vs  a bare EVP loop doing the same MD5 and
//       two-key triple DES per name
// Counters: "ratio" is our time over the yardstick's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/BundleArchive.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "support/HttpPeer.h"
#include "system/assets/CAssetLoaderManager.h"
#include "system/assets/CLoader/CLoadBlur.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/StringBlur.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBundles = 500;

struct BenchDir {
    fs::path path = fs::temp_directory_path() / ("bench_assets_download_" + std::to_string(::getpid()));
    BenchDir() { fs::create_directories(path); }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& Dir() {
    static BenchDir d;
    return d.path;
}

std::string Name(int i) { return "efx_od_" + std::to_string(i); }

std::string Base64(const std::string& bytes) { return CLoader::CLoadBlur::ToBase64String(bytes); }

// The peer, serving 500 small template bundles (about 600 bytes each) under
// /data/assets/a/.
support::HttpPeer& Peer() {
    static support::HttpPeer peer;
    static bool routed = [] {
        if (!peer.Ok()) return false;
        for (int i = 0; i < kBundles; ++i) {
            engine::BundleWriter w(Name(i), engine::BundleKind::Asset);
            int id = w.AddTemplate(Name(i), nlohmann::json{{"name", Name(i)}, {"children", {{{"name", "a"}}}}});
            w.SetMainAsset(id, engine::AssetKind::Template);
            std::string bytes, error;
            w.WriteMemory(bytes, error);
            peer.Route("/data/assets/a/" + Name(i) + ".ab", nlohmann::json::array({{{"body_b64", Base64(bytes)}}}));
        }
        return true;
    }();
    (void)routed;
    return peer;
}

double g_curlSeconds = 0;

void BM_OnDemand_Yardstick_CurlParallel3_500(benchmark::State& state) {
    support::HttpPeer& peer = Peer();
    if (!peer.Ok()) {
        state.SkipWithError("no peer");
        return;
    }
    const fs::path out = Dir() / "curl";
    const fs::path config = Dir() / "curl.cfg";
    {
        std::ofstream cfg(config);
        for (int i = 0; i < kBundles; ++i) {
            cfg << "url = \"" << peer.Url("/data/assets/a/" + Name(i) + ".ab") << "\"\n";
            cfg << "output = \"" << (out / (Name(i) + ".ab")).string() << "\"\n";
        }
    }
    const std::string cmd = "curl -s -f --parallel --parallel-max 3 -K " + config.string();
    double total = 0;
    int64_t n = 0;
    for (auto _ : state) {
        fs::remove_all(out);
        fs::create_directories(out);
        auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    g_curlSeconds = total / double(n);
    state.counters["ms_wall"] = g_curlSeconds * 1e3;
}
BENCHMARK(BM_OnDemand_Yardstick_CurlParallel3_500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A fresh engine with a main camera and settings naming the peer.
CAssetLoaderManager* FreshQueue(const std::string& hostPort) {
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    const fs::path root = Dir() / "client";
    fs::remove_all(root);
    fs::create_directories(root / "w");
    fs::create_directories(root / "r");
    fs::create_directories(root / "res" / "txt");
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetPersistentDataPath((root / "w").string());
    engine::Application::SetStreamingAssetsPath((root / "r").string());
    engine::Application::SetDataPath((root / "app" / "Data").string());
    std::ofstream((root / "res" / "txt" / "data_game.json").string())
        << R"({"packgeType":4,"platformMacro":13,"bigVersion":1,"bundleVersionCode":"1",)"
        << R"("server_host":"127.0.0.1:1","test_host":"127.0.0.1:1","content_host":")" << hostPort << "\"}";
    engine::Resources::SetRoot((root / "res").string());
    GameData::ResetForTests();
    GlobalPath::ResetForTests();
    GameData::getInstance()->Init();
    CLoader::CLoaderPath::ResetForTests();
    CAssetLoaderManager::m_instance.reset();
    static engine::Ref<engine::GameObject> camera;
    camera = engine::GameObject::Create("Main Camera");
    return CAssetLoaderManager::getInstance();
}

void BM_OnDemand_500Bundles(benchmark::State& state) {
    support::HttpPeer& peer = Peer();
    if (!peer.Ok()) {
        state.SkipWithError("no peer");
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < kBundles; ++i) names.push_back(Name(i));
    double total = 0, frames = 0, probeTotal = 0;
    int64_t n = 0;
    for (auto _ : state) {
        CAssetLoaderManager* queue = FreshQueue(peer.HostPort());
        if (!queue) {
            state.SkipWithError("no download queue");
            return;
        }
        engine::Engine& e = engine::Engine::Instance();
        bool done = false;
        int failed = 0;
        auto t0 = std::chrono::steady_clock::now();
        queue->DownloadAssets(
            names, nullptr, [&](int32_t code) { failed = code; }, [&] { done = true; }, nullptr, false);
        int f = 0;
        const auto cap = t0 + std::chrono::seconds(120);
        double probeS = 0;
        // Frames back to back: the wall time is the transfers' and the
        // queue's, not a frame pacing.
        while (!done && !failed && std::chrono::steady_clock::now() < cap) {
            e.Frame(1.0f / 30);
            ++f;
            // The size probe (one blocking request a frame) ends when the
            // batch's names are set.
            if (probeS == 0 && !queue->m_allAssets.empty())
                probeS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!done) {
            state.SkipWithError("the batch did not complete");
            return;
        }
        state.SetIterationTime(s);
        total += s;
        probeTotal += probeS;
        frames += f;
        ++n;
    }
    const double per = total / double(n);
    state.counters["ms_wall"] = per * 1e3;
    state.counters["ms_probe"] = probeTotal / double(n) * 1e3;
    state.counters["frames"] = frames / double(n);
    if (g_curlSeconds > 0) state.counters["ratio"] = per / g_curlSeconds;
    engine::Engine::Reset();
}
BENCHMARK(BM_OnDemand_500Bundles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

const char* const kKey = "testkey";

std::vector<std::string> Names() {
    std::vector<std::string> v;
    for (int i = 0; i < 1000; ++i) v.push_back("ui_bag_" + std::to_string(i * 7919));
    return v;
}

double g_evpNs = 0;

// The bare cipher work per name: the key's MD5, then two-key triple DES in
// ECB with padding, on one reused context.
void BM_NameDisguise_Yardstick_BareEvp(benchmark::State& state) {
    const std::vector<std::string> names = Names();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    unsigned char out[64];
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        for (const std::string& name : names) {
            unsigned char md[EVP_MAX_MD_SIZE];
            unsigned int mdLen = 0;
            EVP_Digest(kKey, 7, md, &mdLen, EVP_md5(), nullptr);
            int n1 = 0, n2 = 0;
            EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, md, nullptr, 1);
            EVP_CipherUpdate(ctx, out, &n1, reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
            EVP_CipherFinal_ex(ctx, out + n1, &n2);
            benchmark::DoNotOptimize(out);
        }
        n += int64_t(names.size());
    }
    g_evpNs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e9 / double(n);
    EVP_CIPHER_CTX_free(ctx);
    state.counters["ns_per_name"] = g_evpNs;
}
BENCHMARK(BM_NameDisguise_Yardstick_BareEvp);

template <typename F>
void PerName(benchmark::State& state, F f) {
    const std::vector<std::string> names = Names();
    auto t0 = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(f(name));
        n += int64_t(names.size());
    }
    const double ns = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e9 / double(n);
    state.counters["ns_per_name"] = ns;
    if (g_evpNs > 0) state.counters["ratio"] = ns / g_evpNs;
}

void BM_StringBlur_Enblur(benchmark::State& state) {
    if (CLoader::StringBlur::Enblur("ui_bag", kKey) != "GcjnoyqWbQY=") state.SkipWithError("wrong cipher text");
    PerName(state, [](const std::string& name) { return CLoader::StringBlur::Enblur(name, kKey); });
}
BENCHMARK(BM_StringBlur_Enblur);

void BM_CLoadBlur_EnblurFileName(benchmark::State& state) {
    PerName(state, [](const std::string& name) { return CLoader::CLoadBlur::EnblurFileName(name, kKey); });
}
BENCHMARK(BM_CLoadBlur_EnblurFileName);

void BM_CLoadBlur_EnblurFileNameCached(benchmark::State& state) {
    const std::string key = kKey;
    PerName(state, [&](const std::string& name) { return &CLoader::CLoadBlur::EnblurFileNameCached(name, key); });
}
BENCHMARK(BM_CLoadBlur_EnblurFileNameCached);

}  // namespace

BENCHMARK_MAIN();
