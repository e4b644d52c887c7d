// On-demand downloads and the name disguise, each beside its yardstick:
//   500 small bundles through CAssetLoaderManager (size probes, then three
//       requests in flight) from the content peer on loopback
//       (tests/peers/content_server_peer.py, answering with TCP_NODELAY)
//       vs  `curl --parallel --parallel-max 3` fetching the same 500
//       addresses from the same peer; the two alternate for five rounds and
//       the medians are reported. A second yardstick does the queue's own
//       work with curl: a Head per name (as many at a time as the queue's
//       probes), then the same parallel GETs (ms_curl_head_get, ratio_head_get)
//   StringBlur::Enblur / CLoadBlur::EnblurFileName per name (and the cached
//       form a hot loader uses)  vs  a bare EVP loop doing the same MD5 and
//       two-key triple DES per name
// Counters: "ratio" is our time over the yardstick's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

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

// The content peer on a root folder that holds 500 small template bundles
// (about 600 bytes each) under data/assets/a/; ended with its stdin.
class ContentPeer {
public:
    ContentPeer() {
        const fs::path files = Dir() / "peer" / "data" / "assets" / "a";
        fs::create_directories(files);
        for (int i = 0; i < kBundles; ++i) {
            engine::BundleWriter w(Name(i), engine::BundleKind::Asset);
            int id = w.AddTemplate(Name(i), nlohmann::json{{"name", Name(i)}, {"children", {{{"name", "a"}}}}});
            w.SetMainAsset(id, engine::AssetKind::Template);
            std::string error;
            w.WriteFile((files / (Name(i) + ".ab")).string(), error);
        }
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        const std::string script = std::string(GAME_PEERS_DIR) + "/content_server_peer.py";
        const std::string root = (Dir() / "peer").string();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execlp("python3", "python3", script.c_str(), "--root", root.c_str(), "--nodelay",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const size_t at = line.find("http=");
        if (at != std::string::npos) port = std::stoi(line.substr(at + 5));
    }
    ~ContentPeer() {
        if (m_stdin >= 0) ::close(m_stdin);
        int status;
        if (m_pid > 0) ::waitpid(m_pid, &status, 0);
    }
    bool Ok() const { return port > 0; }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port); }
    std::string Url(const std::string& path) const { return "http://" + HostPort() + path; }

private:
    int port = 0;
    pid_t m_pid = -1;
    int m_stdin = -1;
};

ContentPeer& Peer() {
    static ContentPeer peer;
    return peer;
}

// The yardstick: one curl run over the 500 addresses, three at a time.
double CurlRound(const ContentPeer& peer) {
    const fs::path out = Dir() / "curl";
    const fs::path config = Dir() / "curl.cfg";
    {
        std::ofstream cfg(config);
        for (int i = 0; i < kBundles; ++i) {
            cfg << "url = \"" << peer.Url("/data/assets/a/" + Name(i) + ".ab") << "\"\n";
            cfg << "output = \"" << (out / (Name(i) + ".ab")).string() << "\"\n";
        }
    }
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string cmd = "curl -s -f --parallel --parallel-max 3 -K " + config.string();
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The second yardstick: the queue's two requests per name, made by curl.
double CurlHeadThenGetRound(const ContentPeer& peer) {
    const fs::path config = Dir() / "curl_head.cfg";
    {
        std::ofstream cfg(config);
        for (int i = 0; i < kBundles; ++i) {
            cfg << "url = \"" << peer.Url("/data/assets/a/" + Name(i) + ".ab") << "\"\n";
            cfg << "output = \"/dev/null\"\n";
        }
    }
    const std::string cmd = "curl -s -f -I --parallel --parallel-max " +
                            std::to_string(CAssetLoaderManager::kProbesInFlight) + " -K " + config.string();
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return -1;
    const double heads = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double gets = CurlRound(peer);
    return gets < 0 ? -1 : heads + gets;
}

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
    // Every round starts cold: no probe answer of an earlier round is kept.
    CAssetLoaderManager::ClearProbeAnswers();
    CAssetLoaderManager::m_instance.reset();
    static engine::Ref<engine::GameObject> camera;
    camera = engine::GameObject::Create("Main Camera");
    return CAssetLoaderManager::getInstance();
}

struct OurRound {
    double seconds = -1, probeSeconds = 0;
    int frames = 0;
};

// One batch of the 500 names, frames back to back: the wall time is the
// transfers' and the queue's, not a frame pacing.
OurRound QueueRound(const ContentPeer& peer, const std::vector<std::string>& names) {
    OurRound r;
    CAssetLoaderManager* queue = FreshQueue(peer.HostPort());
    if (!queue) return r;
    engine::Engine& e = engine::Engine::Instance();
    bool done = false;
    int failed = 0;
    auto t0 = std::chrono::steady_clock::now();
    queue->DownloadAssets(
        names, nullptr, [&](int32_t code) { failed = code; }, [&] { done = true; }, nullptr, false);
    const auto cap = t0 + std::chrono::seconds(120);
    while (!done && !failed && std::chrono::steady_clock::now() < cap) {
        e.Frame(1.0f / 30);
        ++r.frames;
        // The probes end when the batch's names are set.
        if (r.probeSeconds == 0 && !queue->m_allAssets.empty())
            r.probeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (done && !failed) r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_OnDemand_500Bundles_BesideCurlParallel3(benchmark::State& state) {
    ContentPeer& peer = Peer();
    if (!peer.Ok()) {
        state.SkipWithError("no peer");
        return;
    }
    std::vector<std::string> names;
    for (int i = 0; i < kBundles; ++i) names.push_back(Name(i));
    std::vector<double> ours, curl, ratios, probes, frames, headGet, headGetRatios;
    for (auto _ : state) {
        const double c = CurlRound(peer);
        const OurRound o = QueueRound(peer, names);
        const double hg = CurlHeadThenGetRound(peer);
        if (c <= 0 || hg <= 0 || o.seconds <= 0) {
            state.SkipWithError(c <= 0 || hg <= 0 ? "curl failed" : "the batch did not complete");
            return;
        }
        headGet.push_back(hg);
        headGetRatios.push_back(o.seconds / hg);
        state.SetIterationTime(o.seconds);
        ours.push_back(o.seconds);
        curl.push_back(c);
        ratios.push_back(o.seconds / c);
        probes.push_back(o.probeSeconds);
        frames.push_back(o.frames);
    }
    state.counters["ms_ours"] = Median(ours) * 1e3;
    state.counters["ms_curl"] = Median(curl) * 1e3;
    state.counters["ms_probe"] = Median(probes) * 1e3;
    state.counters["frames"] = Median(frames);
    state.counters["ratio"] = Median(ratios);
    state.counters["ms_curl_head_get"] = Median(headGet) * 1e3;
    state.counters["ratio_head_get"] = Median(headGetRatios);
    engine::Engine::Reset();
}
BENCHMARK(BM_OnDemand_500Bundles_BesideCurlParallel3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
