// The launcher's two heavy paths, each beside its yardstick in the same run:
//  - first-run unpacking of 20 archives (300 MB unpacked by default; set
//    BENCH_UNPACK_MB to change it) with frames run back to back: wall time
//    and the longest frame, for the Windows player (in place) and the phone
//    variant; beside Info-ZIP `unzip -q` of the same archives one after the
//    other;
//  - 200 sub-package files from a loopback content-server peer
//    (tests/peers/subpackage_peer.py), frames run back to back; beside
//    `curl --parallel --parallel-max 3` fetching the same 200 files from the
//    same peer.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/ServerConfig.h"
#include "system/launcher/screens/CLoadSlider.h"
#include "system/launcher/subpackage/CSubPackageManager.h"
#include "system/launcher/unpack/CCopyStreamingToLocal.h"
#include "system/launcher/unpack/CUnzipStreamingAssets.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The process id is part of the path, so two runs at the same time do not share or delete each
// other's folders.
const fs::path kRoot = fs::temp_directory_path() / ("bench_launcher_" + std::to_string(getpid()));

// Blocks until the shell has finished, so a timed call includes process start-up as well as the
// tool's own work.
int Run(const std::string& cmd) { return std::system(cmd.c_str()); }

// A fresh engine over the bench folders, with the given shipped settings.
void Boot(const nlohmann::json& settings) {
    // The engine reset comes before the registration, the paths and the scene objects, which set
    // up the fresh engine. The settings file and the singleton resets must in turn come before
    // GameData's Init, so that no iteration starts from the state of the one before.
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    engine::Application::SetPersistentDataPath((kRoot / "writable").string());
    engine::Application::SetStreamingAssetsPath((kRoot / "readonly").string());
    engine::Application::SetDataPath((kRoot / "readonly").string());
    engine::Resources::SetRoot((kRoot / "resources").string());
    engine::Log::SetLogEnabled(false);
    fs::create_directories(kRoot / "resources/txt");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // well before Init runs.
    std::ofstream(kRoot / "resources/txt/data_game.json") << settings.dump();
    fs::remove(kRoot / "writable/data_game.txt");
    DB::ResetForTests();
    GameData::ResetForTests();
    GlobalPath::ResetForTests();
    CLoadSlider::Instance()->CloseLoadSliderUI();
    CUnzipStreamingAssets::m_instance.reset();
    CCopyStreamingToLocal::m_instance.reset();
    CSubPackageManager::m_instance.reset();
    GameData::getInstance()->Init();
    engine::GameObject::Create("Main Camera");
    engine::GameObject::Create("Container_Mask");
}

// 20 archives, half random bytes and half text, built once.
const fs::path& Archives() {
    // A static initialised by a lambda: the first caller pays for building the archives and later
    // calls only return the path. Callers that time something therefore make the first call while
    // timing is paused.
    static const fs::path dir = [] {
        const fs::path out = kRoot / "archives";
        const char* env = std::getenv("BENCH_UNPACK_MB");
        // Megabytes become bytes by the shift. With the default, 300 << 20 is 314572800, a
        // twentieth of it is 15728640 per archive, and 50 files share that at 314572 bytes each,
        // the remainder being dropped.
        const long total = (env ? std::atol(env) : 300) << 20;
        const long perArchive = total / 20;
        // The fixed seed gives the same random bytes in each run, so results from different runs
        // compare the same data.
        std::mt19937 rng(7);
        for (int a = 0; a < 20; ++a) {
            const fs::path src = kRoot / "src" / ("a" + std::to_string(a));
            fs::create_directories(src);
            const long files = 50, size = perArchive / files;
            for (long f = 0; f < files; ++f) {
                std::ofstream o(src / ("f" + std::to_string(f) + ".bin"), std::ios::binary);
                std::string buf(static_cast<size_t>(size), ' ');
                if (f % 2 == 0) {
                    for (char& c : buf) c = static_cast<char>(rng());
                } else {
                    // The phrase is exactly 20 characters with its trailing space, so the modulo
                    // never reaches the terminator. Adding f shifts the start: file 1 begins with
                    // "h", file 3 with a space.
                    for (size_t i = 0; i < buf.size(); ++i) buf[i] = "the quick brown fox "[(i + f) % 20];
                }
                o << buf;
            }
            fs::create_directories(out);
            // Changing into src first makes the entry names relative, such as a0/f0.bin, instead
            // of carrying the path of the temporary folder.
            Run("cd '" + (kRoot / "src").string() + "' && zip -q -r '" +
                (out / ("a" + std::to_string(a) + ".zip")).string() + "' a" + std::to_string(a));
        }
        fs::remove_all(kRoot / "src");
        return out;
    }();
    return dir;
}

void StageArchives(const fs::path& to) {
    // The folder is emptied first because copy_file without options fails when the target already
    // exists.
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(Archives())) fs::copy_file(e.path(), to / e.path().filename());
}

// Frames back to back until done; the longest frame in ms.
template <typename Done>
double RunFrames(Done done) {
    // Stays 0 if done() is already true on entry, since the test comes before the first frame. The
    // loop has no time limit, so the condition must be one that running frames will eventually
    // meet.
    double longest = 0;
    while (!done()) {
        const auto t0 = Clock::now();
        engine::Engine::Instance().Frame(1.0f / 30);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return longest;
}

void BM_FirstRunUnpack(benchmark::State& state) {
    // The argument picks the path: 1 runs CUnzipStreamingAssets as the Windows player, 0 runs
    // CCopyStreamingToLocal as Android.
    const bool windows = state.range(0) == 1;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Boot({{"debug_log_local", false}});
        fs::remove_all(kRoot / "writable/assets");
        StageArchives(kRoot / "readonly/assets");
        std::string list;
        // One line per archive, with the name and the extension split by a bar: "a0|.zip" up to
        // "a19|.zip".
        for (int a = 0; a < 20; ++a) list += "a" + std::to_string(a) + "|.zip\n";
        std::ofstream(kRoot / "resources/txt/list_asset_first.txt") << list;
        bool done = false;
        // Holds a reference to this iteration's flag, which stays valid because RunFrames does not
        // return until the flag is set.
        EVENT_ELEMENT cb = [&done](const script::Value&) { done = true; };
        state.ResumeTiming();
        if (windows) {
            engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
            CUnzipStreamingAssets::GetInstance()->CheckUnzip(cb, {});
        } else {
            engine::Application::SetPlatform(engine::RuntimePlatform::Android);
            CCopyStreamingToLocal::GetInstance()->StartCopy(cb, {});
        }
        // The maximum is kept over all iterations, not averaged. Work done inside the starting
        // call above counts towards the wall time but not towards the longest frame.
        longest = std::max(longest, RunFrames([&] { return done; }));
    }
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_FirstRunUnpack)->Arg(1)->Arg(0)->ArgName("windows")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnzipTool(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(kRoot / "unzip_out");
        fs::create_directories(kRoot / "unzip_out");
        // Called for its side effect: if this benchmark is run alone, the archives are built here,
        // outside the timed part.
        Archives();
        state.ResumeTiming();
        // The glob stands outside the single quotes so that the shell expands it. The -o flag
        // overwrites without asking, as a prompt would stall the run.
        Run("for a in '" + Archives().string() + "'/*.zip; do unzip -q -o \"$a\" -d '" +
            (kRoot / "unzip_out").string() + "'; done");
    }
}
// Real time is needed because unzip runs in child processes, whose work the CPU time of this
// thread does not show.
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- sub-packages

struct Peer {
    pid_t pid = -1;
    int http = 0, control = 0;
    int stdinFd = -1;
    // Starts the script with its stdin and stdout on pipes, then waits for one line naming its
    // ports. For example, "READY http=4001 control=4002" sets http to 4001 and control to 4002.
    Peer() {
        int out[2], in[2];
        if (pipe(out) != 0 || pipe(in) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            dup2(in[0], 0);
            close(out[0]);
            close(in[1]);
            const std::string script = std::string(GAME_SOURCE_DIR) + "/tests/peers/subpackage_peer.py";
            execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
            // Reached only if execlp fails. Unlike exit, _exit skips static destructors, so the
            // child does not run g_cleanup and delete the parent's folder.
            _exit(127);
        }
        // The parent must drop its copy of the write end, or the read below would never see end of
        // file if the child died before printing its line.
        close(out[1]);
        close(in[0]);
        stdinFd = in[1];
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        std::sscanf(line.c_str(), "READY http=%d control=%d", &http, &control);
    }
    ~Peer() {
        // The check matters: pid is -1 when a pipe or the fork failed, and kill with -1 would
        // signal every process the user may signal. The wait then reaps the child.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (stdinFd >= 0) close(stdinFd);
    }
    // One connection per command, with a line of JSON each way. A failed connect returns a null
    // value.
    nlohmann::json Call(const nlohmann::json& cmd) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(control));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return {};
        }
        const std::string line = cmd.dump() + "\n";
        if (send(fd, line.data(), line.size(), 0) < 0) return {};
        std::string reply;
        char c;
        while (recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
        close(fd);
        // With exceptions turned off, an unreadable reply comes back as a discarded value instead
        // of throwing.
        return nlohmann::json::parse(reply, nullptr, false);
    }
};

Peer& ThePeer() {
    static Peer peer;
    // Registers the package once, after the peer has started. It holds 200 files of 65536 bytes,
    // 13107200 bytes in all.
    static bool served = [] {
        nlohmann::json sizes;
        for (int i = 0; i < 200; ++i) sizes["file" + std::to_string(i) + ".ab"] = 64 * 1024;
        peer.Call({{"cmd", "package"},
                   {"plat", "a"},
                   {"big", 7},
                   {"index", 2},
                   {"macro", 13},
                   {"prefix", "/cdn/sub/"},
                   {"sizes", sizes}});
        return true;
    }();
    (void)served;
    return peer;
}

void BM_SubPackage200(benchmark::State& state) {
    Peer& peer = ThePeer();
    for (auto _ : state) {
        state.PauseTiming();
        // The 7 and 13 here, and the 2 passed to BeginSubPackage, repeat the big, macro and index
        // values registered in ThePeer, so change them together.
        Boot({{"debug_log_local", false},
              {"bigVersion", "7"},
              {"platformMacro", "13"},
              {"packgeType", 1},
              {"test_host", "127.0.0.1:" + std::to_string(peer.http)}});
        ServerConfig::m_market = 1;
        fs::remove_all(kRoot / "writable/assets");
        fs::create_directories(kRoot / "writable/assets");
        bool done = false;
        state.ResumeTiming();
        // Either callback can finish the run. The first one latches, so a later progress value
        // below 1 does not clear the flag.
        CSubPackageManager::getInstance()->BeginSubPackage(
            2, [&done](float p, int32_t) { done = done || p >= 1; }, [&done](int32_t) { done = true; });
        // Waits for m_respArgs to be cleared as well, so the flag alone does not end the
        // measurement.
        RunFrames([&] { return done && !CSubPackageManager::m_instance->m_respArgs; });
    }
    state.counters["files"] = 200;
}
BENCHMARK(BM_SubPackage200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl200Parallel3(benchmark::State& state) {
    Peer& peer = ThePeer();
    const fs::path config = kRoot / "curl.cfg";
    {
        // The inner block closes the stream, which flushes the whole list to disk before curl
        // reads it.
        std::ofstream cfg(config);
        for (int i = 0; i < 200; ++i)
            cfg << "url = \"http://127.0.0.1:" << peer.http << "/cdn/sub/file" << i << ".ab?r=17\"\n"
                << "output = \"" << (kRoot / "curl_out" / ("file" + std::to_string(i) + ".ab")).string() << "\"\n";
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(kRoot / "curl_out");
        fs::create_directories(kRoot / "curl_out");
        state.ResumeTiming();
        Run("curl -s --parallel --parallel-max 3 -K '" + config.string() + "'");
    }
}
BENCHMARK(BM_Curl200Parallel3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Declared after kRoot, so it is destroyed first and can still use the path. The peer, a function
// static created later, has already been stopped by then.
struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, since an exception leaving a
        // destructor would end the process.
        fs::remove_all(kRoot, ec);
    }
} g_cleanup;

}  // namespace

BENCHMARK_MAIN();
