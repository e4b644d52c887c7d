// The hot update against the loopback content-server peer
// (tests/peers/content_server_peer.py), each measure beside its yardstick in
// the same run:
//  - download: 5,000 small files (2 to 20 KB) and 50 large ones (5 MB),
//    fetched by the hot update, against `curl --parallel --parallel-max 10`
//    fetching the same addresses. The peer answers with TCP_NODELAY, so that
//    delayed acknowledgements do not hide the client's own cost. Two runs: the
//    main loop paced at the game's 30 frames per second, and frames back to
//    back (the client's own cost beside curl's). Counters: wall time, the
//    floor the one-frame wait per file and routine sets at 30 frames per
//    second (files / (10 x frame rate)), the longest frame and the 99th
//    percentile frame, the longest of each frame step (the transfers'
//    completions, the tasks' resumption, the rest), the connections the peer
//    accepted, peak memory and the ratio to curl (paced: to the larger of
//    curl's time and that floor). A third case serves the lists as files
//    (see it below). BENCH_HOTFIX_FRAMES=1 prints the longest frames step by
//    step and the time before, during and after the downloads;
//  - check: the MD5 check of 5,000 present files (100 KB each, 500 MB) before
//    a pass (the whole run ends without a download), against `md5sum` over
//    the same files.
// Data is made in a temporary folder and removed at the end of each measure.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/WebRequest.h"
#include "system/core/log/DB.h"
#include "system/core/report/CSendPoint.h"
#include "system/core/settings/DeviceServices.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/util/UtilServices.h"
#include "system/launcher/hotfix/CHotfixManagerNew.h"
#include "system/launcher/hotfix/HotfixServices.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

constexpr int kFps = 30;  // the game's frame limit
constexpr int kRoutines = 10;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A temporary folder, removed with everything in it.
struct Scratch {
    explicit Scratch(const std::string& name) {
        path = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string RandomBytes(std::mt19937_64& rng, size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; i += 8) {
        const uint64_t v = rng();
        for (size_t k = 0; k < 8 && i + k < n; ++k) s[i + k] = char(v >> (8 * k));
    }
    return s;
}

// The peer process: started on a root folder, driven over its control port,
// ended with its stdin.
class Peer {
public:
    explicit Peer(const std::string& root, bool nodelay = false) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
        const std::string script = std::string(GAME_SOURCE_DIR) + "/tests/peers/content_server_peer.py";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            if (nodelay)
                ::execlp("python3", "python3", script.c_str(), "--root", root.c_str(), "--nodelay",
                         static_cast<char*>(nullptr));
            else
                ::execlp("python3", "python3", script.c_str(), "--root", root.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const auto port = [&](const std::string& name) {
            const size_t at = line.find(name + "=");
            if (at == std::string::npos) throw std::runtime_error("the peer announced: " + line);
            return std::stoi(line.substr(at + name.size() + 1));
        };
        http = port("http");
        m_control = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port("control")));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_control, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("no control connection");
    }
    ~Peer() {
        ::close(m_control);
        ::close(m_stdin);
        int status;
        ::waitpid(m_pid, &status, 0);
    }
    json Call(const json& command) {
        const std::string text = command.dump() + "\n";
        if (::send(m_control, text.data(), text.size(), MSG_NOSIGNAL) != ssize_t(text.size()))
            throw std::runtime_error("control send failed");
        std::string line;
        char c;
        while (::recv(m_control, &c, 1, 0) == 1 && c != '\n') line += c;
        return json::parse(line);
    }
    int http = 0;

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_control = -1;
};

// What the hot update asks of the layers above it.
class BenchServices final : public DeviceServices, public UtilServices, public HotfixServices {
public:
    BenchServices() {
        DeviceServices::Install(this);
        UtilServices::Install(this);
        HotfixServices::Install(this);
    }
    ~BenchServices() override {
        DeviceServices::Install(nullptr);
        UtilServices::Install(nullptr);
        HotfixServices::Install(nullptr);
    }
    std::string GetChannelID() override { return "1"; }
    int32_t GetVersionCode() override { return 1; }
    std::string GetDeviceID() override { return "bench"; }
    std::string GetModel() override { return "bench"; }
    std::string GetAvailMemory() override { return "0"; }
    std::string GetOS() override { return "linux"; }
    float GetFloorY(float, float) override { return 0; }
    void SkipICloud() override {}
    int64_t GetAvailableMemory() override { return 0; }
    int32_t GetChannelNumber() override { return 1; }
    std::string GetNetworkType() override { return "WIFI"; }
    void OpenURL(const std::string&) override {}
};

// Resident memory of this process (kB): now, and the peak since the last reset.
long StatusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return 0;
}
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct CommandResult {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};
// Runs a command (argv) with its output thrown away; wall time and its peak
// resident memory.
CommandResult RunCommand(const std::vector<std::string>& args, const std::string& dir = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    CommandResult r;
    rusage use{};
    ::wait4(pid, &r.status, 0, &use);
    r.seconds = Seconds(Clock::now() - start);
    r.peakKb = use.ru_maxrss;
    return r;
}

// Where a frame's time goes. The benchmark's own poller runs first among the
// frame's pollers (step 5) and takes the finished transfers itself, so its
// span is the transfers' completions; from its end to its component's late
// hook is the rest of step 5, where waiting tasks resume.
struct FrameMarks {
    Clock::time_point pollStart, pollEnd, late;
};
FrameMarks g_marks;

class LateMark final : public engine::Component {
public:
    void LateFrame() override { g_marks.late = Clock::now(); }
};

struct FrameSplit {
    double totalMs = 0, beforePollMs = 0, pollMs = 0, resumeMs = 0, afterMs = 0;
    int frame = 0;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One hot update on a fresh engine: the peer as update and content server,
// frames paced at kFps (or back to back) until the run ends.
struct RunResult {
    double seconds = 0;
    double longestFrameMs = 0;
    double p99FrameMs = 0;
    FrameSplit longest;  // the longest frame, step by step
    // The longest of each step over the run.
    double longestPollMs = 0, longestResumeMs = 0, longestOtherMs = 0;
    int frames = 0;
    long peakKb = 0;    // the process's peak during the run
    long growthKb = 0;  // that peak above the resident memory at its start
    bool finished = false;
};

// The frames of a run without keeping each: a histogram of 10 us buckets
// (for the 99th percentile), the longest of each step and the longest frames.
struct FrameLog {
    static constexpr double kBucketMs = 0.01;
    std::vector<uint32_t> histogram = std::vector<uint32_t>(200000, 0);  // up to 2 s, the rest in the last
    std::array<FrameSplit, 12> top{};                                    // longest first
    double longestPollMs = 0, longestResumeMs = 0, longestOtherMs = 0;
    uint64_t count = 0;

    void Add(const FrameSplit& f) {
        ++histogram[std::min(histogram.size() - 1, size_t(f.totalMs / kBucketMs))];
        ++count;
        longestPollMs = std::max(longestPollMs, f.pollMs);
        longestResumeMs = std::max(longestResumeMs, f.resumeMs);
        longestOtherMs = std::max(longestOtherMs, f.beforePollMs + f.afterMs);
        if (f.totalMs <= top.back().totalMs) return;
        top.back() = f;
        for (size_t i = top.size() - 1; i > 0 && top[i].totalMs > top[i - 1].totalMs; --i)
            std::swap(top[i], top[i - 1]);
    }
    void Summarise(RunResult& r) const;
};

void FrameLog::Summarise(RunResult& r) const {
    r.longest = top.front();
    r.longestFrameMs = top.front().totalMs;
    r.longestPollMs = longestPollMs;
    r.longestResumeMs = longestResumeMs;
    r.longestOtherMs = longestOtherMs;
    const uint64_t want = count - count / 100;  // frames at or below the 99th percentile
    uint64_t seen = 0;
    for (size_t i = 0; i < histogram.size(); ++i) {
        seen += histogram[i];
        if (seen >= want && count > 0) {
            r.p99FrameMs = double(i + 1) * kBucketMs;
            break;
        }
    }
}

RunResult RunHotfix(const fs::path& folder, int httpPort, bool paced = true) {
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    const fs::path writable = folder / "writable", resources = folder / "resources";
    fs::create_directories(writable);
    engine::Application::SetPersistentDataPath(writable.string());
    engine::Application::SetStreamingAssetsPath((folder / "readonly").string());
    engine::Application::SetDataPath((folder / "readonly").string());
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Resources::SetRoot(resources.string());
    // Errors only: a run that goes wrong says why.
    engine::Log::SetLogHandler([](engine::LogType type, const std::string& message, const std::string&) {
        if (type == engine::LogType::Error || type == engine::LogType::Exception)
            std::fprintf(stderr, "%s\n", message.c_str());
    });
    DB::ResetForTests();
    DB::IsActive = true;
    GameData::ResetForTests();
    GlobalPath::ResetForTests();
    CHotfixManagerNew::ResetForTests();
    const std::string host = "127.0.0.1:" + std::to_string(httpPort);
    const json shipped = {{"packgeType", 4},      {"external_test", "1"},  {"test_host", host},
                          {"server_host", host},  {"content_host", host},  {"bigVersion", 1},
                          {"miniVersion", 0},     {"hotfixVersion", 0},    {"debug_log_local", false},
                          {"lua_encry_key", "x"}, {"hotfix_file_tries", 5}};
    WriteFile(resources / "txt/data_game.json", shipped.dump());
    GameData::getInstance()->Init();
    GameData::getInstance()->ReplaceSourceToLocal();
    engine::Ref<engine::GameObject> camera = engine::GameObject::Create("Main Camera");
    engine::Ref<engine::GameObject> mask = engine::GameObject::Create("Container_Mask");
    engine::Ref<engine::GameObject> marks = engine::GameObject::Create("Frame marks");
    marks->AddComponent<LateMark>();
    // Before the hot update's first request, so before the requests' poller.
    const engine::Engine::PollerId poller = engine::Engine::Instance().AddPoller([] {
        g_marks.pollStart = Clock::now();
        engine::WebRequest::PollAll();
        g_marks.pollEnd = Clock::now();
    });

    RunResult r;
    bool ended = false;
    FrameLog frames;  // its memory before the run's own is measured
    ResetPeakRss();
    const long startKb = StatusKb("VmRSS");
    const auto start = Clock::now();
    CHotfixManagerNew::getInstance()->BeginHotfix(
        [&](float progress, float, int64_t, int64_t) {
            if (progress >= 1) ended = r.finished = true;
        },
        [&](HotfixError e) {
            std::fprintf(stderr, "hot update error %d\n", int(e));
            ended = true;
        });
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFps));
    auto next = Clock::now(), last = next;
    Clock::time_point dlStart{}, dlEnd{};
    while (!ended && Clock::now() - start < std::chrono::minutes(5)) {
        next += period;
        if (paced && next > Clock::now()) std::this_thread::sleep_until(next);
        const auto t0 = Clock::now();
        g_marks = {t0, t0, t0};
        engine::Engine::Instance().Frame(float(Seconds(t0 - last)));
        const auto t1 = Clock::now();
        last = t0;
        FrameSplit f;
        f.frame = r.frames;
        f.totalMs = Ms(t1 - t0);
        f.beforePollMs = Ms(g_marks.pollStart - t0);
        f.pollMs = Ms(g_marks.pollEnd - g_marks.pollStart);
        f.resumeMs = Ms(g_marks.late - g_marks.pollEnd);
        f.afterMs = Ms(t1 - g_marks.late);
        frames.Add(f);
        ++r.frames;
        if (CHotfixManagerNew* m = CHotfixManagerNew::m_instance.get()) {
            if (!m->m_allFiles.empty() && dlStart == Clock::time_point{}) dlStart = t1;
            if (!m->m_allFiles.empty() && m->m_hasDownCount == m->m_allFiles.size() && dlEnd == Clock::time_point{})
                dlEnd = t1;
        }
    }
    if (std::getenv("BENCH_HOTFIX_FRAMES"))
        std::fprintf(stderr, "phases: before downloads %.2f s, downloads %.2f s, after %.2f s\n",
                     Seconds(dlStart - start), Seconds(dlEnd - dlStart), Seconds(Clock::now() - dlEnd));
    r.seconds = Seconds(Clock::now() - start);
    engine::Engine::Instance().RemovePoller(poller);
    frames.Summarise(r);
    if (std::getenv("BENCH_HOTFIX_FRAMES")) {
        for (const FrameSplit& f : frames.top)
            if (f.totalMs > 0)
                std::fprintf(stderr, "frame %d: %.1f ms (before poll %.1f, poll %.1f, resume %.1f, after %.1f)\n",
                             f.frame, f.totalMs, f.beforePollMs, f.pollMs, f.resumeMs, f.afterMs);
    }
    r.peakKb = StatusKb("VmHWM");
    r.growthKb = r.peakKb - startKb;
    engine::WebRequest::DropAll();
    engine::Engine::Reset();
    return r;
}

// The files of a version folder: name -> bytes, written under the peer's root.
struct Content {
    std::vector<std::string> urls, names;  // names relative to the data folder
    int64_t bytes = 0;
};

Content MakeContent(const fs::path& root, int small, int large, std::mt19937_64& rng) {
    Content c;
    const fs::path version = root / "data/ztvernew/a/1";
    std::uniform_int_distribution<size_t> smallSize(2 * 1024, 20 * 1024);
    for (int i = 0; i < small + large; ++i) {
        const bool big = i >= small;
        // Half the small files are scripts, the rest and the large ones bundles.
        const std::string resource = !big && i % 2 ? "lua" : "assets";
        const std::string name = resource + "/" + (big ? "large/" : "small/") + std::to_string(i / 500) + "/f" +
                                 std::to_string(i) + (resource == "lua" ? ".lua" : ".ab");
        const size_t n = big ? 5 * 1024 * 1024 : smallSize(rng);
        WriteFile(version / name, RandomBytes(rng, n));
        c.names.push_back(name);
        c.bytes += int64_t(n);
    }
    fs::create_directories(version / "lua");
    fs::create_directories(version / "assets");
    return c;
}

// Regular files below a folder.
int CountFiles(const fs::path& folder) {
    int n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        n += it->is_regular_file(ec);
    return n;
}

void HotfixDownload(benchmark::State& state, bool staticLists) {
    const int small = int(state.range(0)), large = int(state.range(1));
    const bool paced = state.range(2) != 0;
    Scratch scratch("bench_hotfix_dl");
    std::mt19937_64 rng(21);
    const fs::path root = scratch.path / "content";
    const Content content = MakeContent(root, small, large, rng);
    Peer peer(root.string(), /*nodelay*/ true);
    peer.Call({{"op", "permission"}, {"res", 0}});
    peer.Call({{"op", "version"}, {"line", "1|" + std::to_string(content.bytes / 1024) + "KB|1|1||1"}});
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.http) + "/data/ztvernew/a/1/";
    if (staticLists) {
        // The peer's own lists, kept as files it then serves as they are.
        for (const char* resource : {"assets", "lua"}) {
            engine::Ref<engine::WebRequest> req = engine::WebRequest::Get(base + resource + "/_FileList.txt");
            req->SendBlocking();
            if (!req->IsSuccess()) {
                state.SkipWithError("no list from the peer");
                return;
            }
            WriteFile(root / "data/ztvernew/a/1" / resource / "_FileList.txt", req->GetText());
        }
    }
    // curl's work list: the same addresses, into a folder of its own.
    const fs::path curlOut = scratch.path / "curl";
    {
        std::ofstream cfg(scratch.path / "curl.cfg");
        for (const std::string& name : content.names)
            cfg << "url = \"" << base << name << "\"\noutput = \"" << (curlOut / name).string() << "\"\n";
    }
    BenchServices services;
    const int files = small + large;
    const double floorS = double(files) / (kRoutines * kFps);
    RunResult run;
    CommandResult curl;
    int connections = 0, curlConnections = 0;
    for (auto _ : state) {
        fs::remove_all(curlOut);
        peer.Call({{"op", "clear"}});
        curl = RunCommand({"curl", "--parallel", "--parallel-max", "10", "--create-dirs", "-s", "--no-progress-meter",
                           "-f", "-K", (scratch.path / "curl.cfg").string()});
        curlConnections = peer.Call({{"op", "requests"}})["connections"];
        fs::remove_all(scratch.path / "run");
        peer.Call({{"op", "clear"}});
        run = RunHotfix(scratch.path / "run", peer.http, paced);
        connections = peer.Call({{"op", "requests"}})["connections"];
        if (!run.finished) state.SkipWithError("the hot update did not finish");
        const fs::path writable = scratch.path / "run/writable";
        if (CountFiles(writable / "lua") + CountFiles(writable / "assets") != files)
            state.SkipWithError("the hot update did not put every file in place");
        if (curl.status != 0 || CountFiles(curlOut) != files) state.SkipWithError("curl failed");
        state.SetIterationTime(run.seconds);
    }
    state.counters["files"] = files;
    state.counters["MB"] = double(content.bytes) / (1 << 20);
    state.counters["wall_s"] = run.seconds;
    state.counters["curl_s"] = curl.seconds;
    state.counters["floor_s"] = floorS;
    if (paced) state.counters["ratio_to_max_curl_floor"] = run.seconds / std::max(curl.seconds, floorS);
    state.counters["ratio_to_curl"] = run.seconds / curl.seconds;
    state.counters["connections"] = connections;
    state.counters["curl_connections"] = curlConnections;
    state.counters["longest_frame_ms"] = run.longestFrameMs;
    state.counters["p99_frame_ms"] = run.p99FrameMs;
    state.counters["longest_poll_ms"] = run.longestPollMs;
    state.counters["longest_resume_ms"] = run.longestResumeMs;
    state.counters["longest_other_ms"] = run.longestOtherMs;
    // What one file costs each routine, in frames (the floor is 1).
    state.counters["frames_per_file"] = double(run.frames) * kRoutines / files;
    state.counters["peak_rss_MB"] = double(run.peakKb) / 1024;
    state.counters["rss_growth_MB"] = double(run.growthKb) / 1024;
    state.counters["curl_peak_rss_MB"] = double(curl.peakKb) / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * content.bytes);
}
void BM_HotfixDownload(benchmark::State& state) { HotfixDownload(state, false); }
BENCHMARK(BM_HotfixDownload)
    ->ArgNames({"small", "large", "paced"})
    ->Args({5000, 50, 1})
    ->Args({5000, 50, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The same with the lists as files the peer serves as they are, as a content
// server does: the case above makes the peer hash every file of the version
// for each list (half a second here), which curl never asks for.
void BM_HotfixDownloadStaticLists(benchmark::State& state) { HotfixDownload(state, true); }
BENCHMARK(BM_HotfixDownloadStaticLists)
    ->ArgNames({"small", "large", "paced"})
    ->Args({5000, 50, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Every listed file already present with its MD5: the run checks them all and
// ends without a download.
void BM_HotfixCheckPresent(benchmark::State& state) {
    const int files = int(state.range(0));
    const size_t size = size_t(state.range(1)) * 1024;
    Scratch scratch("bench_hotfix_md5");
    std::mt19937_64 rng(22);
    const fs::path root = scratch.path / "content", present = scratch.path / "run/writable/assets";
    const fs::path version = root / "data/ztvernew/a/1";
    fs::create_directories(version / "lua");
    fs::create_directories(version / "assets");
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) {
        names.push_back("p" + std::to_string(i / 500) + "/f" + std::to_string(i) + ".ab");
        WriteFile(present / names.back(), RandomBytes(rng, size));
    }
    // The list the server would give, from md5sum's own hashes.
    const fs::path sums = scratch.path / "sums.txt";
    {
        std::ofstream args(scratch.path / "names.txt");
        for (const std::string& n : names) args << n << '\n';
    }
    const std::string cmd = "cd '" + present.string() + "' && xargs -a '" + (scratch.path / "names.txt").string() +
                            "' md5sum > '" + sums.string() + "'";
    if (std::system(cmd.c_str()) != 0) {
        state.SkipWithError("md5sum failed");
        return;
    }
    {
        std::ifstream in(sums);
        std::ofstream list(version / "assets/_FileList.txt");
        std::string md5, name;
        while (in >> md5 >> name) list << name << '|' << size << '|' << md5 << '\n';
    }
    Peer peer(root.string());
    peer.Call({{"op", "permission"}, {"res", 0}});
    peer.Call(
        {{"op", "version"}, {"line", "1|" + std::to_string(int64_t(files) * int64_t(size) / 1024) + "KB|1|1||1"}});
    BenchServices services;
    std::vector<std::string> md5sumArgs = {"md5sum"};
    md5sumArgs.insert(md5sumArgs.end(), names.begin(), names.end());
    RunResult run;
    CommandResult md5sum;
    for (auto _ : state) {
        md5sum = RunCommand(md5sumArgs, present.string());
        peer.Call({{"op", "clear"}});
        run = RunHotfix(scratch.path / "run", peer.http);
        if (!run.finished) state.SkipWithError("the hot update did not finish");
        if (md5sum.status != 0) state.SkipWithError("md5sum failed");
        const json seen = peer.Call({{"op", "requests"}});
        for (const json& req : seen["requests"])
            if (req["path"].get<std::string>().find("_FileList") == std::string::npos &&
                req["path"].get<std::string>().rfind("/data/", 0) == 0) {
                state.SkipWithError("a present file was fetched");
                break;
            }
        state.SetIterationTime(run.seconds);
    }
    state.counters["files"] = files;
    state.counters["MB"] = double(int64_t(files) * int64_t(size)) / (1 << 20);
    state.counters["wall_s"] = run.seconds;
    state.counters["md5sum_s"] = md5sum.seconds;
    state.counters["ratio_to_md5sum"] = run.seconds / md5sum.seconds;
    state.counters["longest_frame_ms"] = run.longestFrameMs;
    state.counters["hw_threads"] = std::thread::hardware_concurrency();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files) * int64_t(size));
}
BENCHMARK(BM_HotfixCheckPresent)->Args({5000, 100})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
