// The server connection's receive path, each measure beside its floor in the
// same run:
//  - throughput: frames written by a C++ sender on loopback, through the
//    network thread's 25 ms passes, the frame cutter and the receive queues,
//    to the per-frame delivery callback (which returns each package to the
//    pool, as the scripts do), against a bare blocking recv loop on the same
//    kind of loopback socket that only finds the frame boundaries; besides
//    the time, the network thread's CPU time per frame is set beside the
//    bare loop's in the same run (x_bare);
//  - latency: one frame sent at a random moment until the scripts'
//    HandleSocketData has run, with the main loop paced at 30 frames per
//    second (the game-side monitor, a real Lua state), against the same
//    bare loop's latency;
//  - a flood: 100 MB of 108-byte frames from a server that never waits,
//    while the scripts fall behind; the resident memory the process gains
//    with the default receive cap, beside the same flood with the cap out of
//    reach (1 GiB), and the frame sent after the flood reaching the scripts.

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "system/all/BindCustom.h"
#include "system/core/settings/GlobalPath.h"
#include "system/lua/CLuaManager.h"
#include "system/startup/SystemServices.h"
#include "system/net/CNetMonitor.h"
#include "system/net/CByteBufferPool.h"
#include "system/net/CMsgFrame.h"
#include "system/net/CNet/CNetLog.h"
#include "system/net/CNet/CConnectionMonitor.h"
#include "system/net/CNet/CSocket.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using CNet::CMsgFrame;

constexpr size_t kBody = 32;
constexpr size_t kFrame = CMsgFrame::PACKET_HEADER_SIZE + kBody;

std::vector<uint8_t> Frames(size_t n) {
    std::vector<uint8_t> s(n * kFrame, 0x5A);
    for (size_t i = 0; i < n; ++i)
        CMsgFrame::EncodeRecvHeader(s.data() + i * kFrame, {static_cast<uint32_t>(i), 1000, uint32_t(kBody)});
    return s;
}

// A loopback listener and the server side of one accepted connection.
class Listener {
public:
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 4) != 0)
            throw std::runtime_error("listen failed");
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    int Port() const { return m_port; }
    int Accept() const {
        int c = ::accept(m_fd, nullptr, nullptr);
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return c;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

void SendAll(int fd, const uint8_t* p, size_t n) {
    while (n) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) throw std::runtime_error("send failed");
        p += w;
        n -= size_t(w);
    }
}

int ConnectClient(int port) {
    int c = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect failed");
    return c;
}

// A monitor on a scene object, connected to a fresh listener; every
// delivered package goes back to the pool.
struct MonitorRig {
    MonitorRig() {
        CNet::CNetLog::SetSink([](CNet::CNetLog::Level, std::string_view) {});
        CByteBufferPool::getInstance()->initPool();
        host = engine::GameObject::Create("bench");
        monitor = host->AddComponent<CNet::CConnectionMonitor>();
        monitor->onReceivePack = [this](int32_t key, const std::shared_ptr<CDataPackage>& p) {
            if (key == CNet::MSG) delivered.fetch_add(1, std::memory_order_relaxed);
            deliveredAt = Clock::now();
            CByteBufferPool::getInstance()->pushDp(p);
        };
        monitor->onInit();
        monitor->AddSocketConnect(std::string("127.0.0.1"), listener.Port());
        server = listener.Accept();
    }
    ~MonitorRig() {
        monitor->Release();
        ::close(server);
        engine::Engine::Reset();
        CNet::CNetLog::SetSink({});
    }
    Listener listener;
    engine::Ref<engine::GameObject> host;
    engine::Ref<CNet::CConnectionMonitor> monitor;
    int server = -1;
    std::atomic<size_t> delivered{0};
    Clock::time_point deliveredAt;
};

double CpuSeconds(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
double ThreadCpu() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
double ProcessCpu() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// The yardstick: a blocking recv loop on a loopback connection of its own
// that only finds the frame boundaries.
struct BareRig {
    BareRig() : buf(16 * 1024 * 1024) {
        client = ConnectClient(listener.Port());
        server = listener.Accept();
    }
    ~BareRig() {
        ::close(client);
        ::close(server);
    }
    size_t Receive(size_t n) {
        size_t frames = 0, have = 0, at = 0;
        while (frames < n) {
            ssize_t r = ::recv(client, buf.data() + have, buf.size() - have, 0);
            if (r <= 0) break;
            have += size_t(r);
            while (have - at >= CMsgFrame::PACKET_HEADER_SIZE) {
                uint32_t len;
                std::memcpy(&len, buf.data() + at + 8, 4);
                if (have - at < CMsgFrame::PACKET_HEADER_SIZE + len) break;
                at += CMsgFrame::PACKET_HEADER_SIZE + len;
                ++frames;
            }
            std::memmove(buf.data(), buf.data() + at, have - at);
            have -= at;
            at = 0;
        }
        return frames;
    }
    Listener listener;
    int client = -1;
    int server = -1;
    std::vector<uint8_t> buf;
};

// A sender thread that lives through the benchmark, so that starting and
// ending a thread is not counted as the network thread's CPU time; it
// measures its own CPU time per send.
class Sender {
public:
    Sender() : m_thread([this] { Loop(); }) {}
    ~Sender() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_quit = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    void Start(int fd, const std::vector<uint8_t>& bytes) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_fd = fd;
        m_bytes = &bytes;
        m_done = false;
        m_cv.notify_all();
    }
    // Waits for the send; its CPU seconds.
    double Wait() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_cv.wait(lock, [this] { return m_done; });
        return m_cpu;
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_cv.wait(lock, [this] { return m_quit || m_bytes; });
            if (m_quit) return;
            const auto* bytes = std::exchange(m_bytes, nullptr);
            lock.unlock();
            const double t0 = ThreadCpu();
            SendAll(m_fd, bytes->data(), bytes->size());
            const double cpu = ThreadCpu() - t0;
            lock.lock();
            m_cpu = cpu;
            m_done = true;
            m_cv.notify_all();
        }
    }
    std::mutex m_lock;
    std::condition_variable m_cv;
    int m_fd = -1;
    const std::vector<uint8_t>* m_bytes = nullptr;
    bool m_done = false;
    bool m_quit = false;
    double m_cpu = 0;
    std::thread m_thread;
};

// Each iteration sends n frames through the monitor (network thread, cutter,
// receive queues, delivery on this thread) and then n frames through the
// bare loop. The time is the monitor's; the counters are CPU time per frame:
// net_thread_ns (the process's CPU time less this thread's and the sender's:
// the network thread's passes), bare_ns (the receiving thread of the bare
// loop) and x_bare, their ratio.
void BM_MonitorReceive(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const auto bytes = Frames(n);
    // A cap that holds the whole burst: this measures the receive path, the
    // flood below measures the cap.
    const size_t previousCap = CNet::CSocket::SetDefaultRecvCap(size_t(1) << 30);
    MonitorRig rig;
    CNet::CSocket::SetDefaultRecvCap(previousCap);
    BareRig bare;
    Sender sender;
    double netCpu = 0, bareCpu = 0;
    for (auto _ : state) {
        rig.delivered = 0;
        const auto wall0 = Clock::now();
        const double process0 = ProcessCpu(), main0 = ThreadCpu();
        sender.Start(rig.server, bytes);
        while (rig.delivered.load(std::memory_order_relaxed) < n) rig.monitor->onUpdate();
        const double main1 = ThreadCpu();
        const double senderCpu = sender.Wait();
        netCpu += (ProcessCpu() - process0) - (main1 - main0) - senderCpu;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wall0).count());

        sender.Start(bare.server, bytes);
        const double b0 = ThreadCpu();
        if (bare.Receive(n) != n) state.SkipWithError("the bare loop lost frames");
        bareCpu += ThreadCpu() - b0;
        sender.Wait();
    }
    const double frames = double(state.iterations()) * double(n);
    state.SetItemsProcessed(int64_t(frames));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["net_thread_ns"] = netCpu / frames * 1e9;
    state.counters["bare_ns"] = bareCpu / frames * 1e9;
    state.counters["x_bare"] = bareCpu > 0 ? netCpu / bareCpu : 0;
    // What the pool holds after the run: it must not grow from one
    // repetition to the next.
    auto pool = CByteBufferPool::getInstance();
    state.counters["pool_buffers"] = double(pool->BufferCount());
    state.counters["pool_packages"] = double(pool->PackageCount());
}

void BM_BareReceive(benchmark::State& state) {
    const size_t n = size_t(state.range(0));
    const auto bytes = Frames(n);
    BareRig bare;
    for (auto _ : state) {
        std::thread sender([&] { SendAll(bare.server, bytes.data(), bytes.size()); });
        const size_t frames = bare.Receive(n);
        benchmark::DoNotOptimize(frames);
        sender.join();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// A Lua state whose HandleSocketData counts data frames and returns each
// package to the pool, and the game-side monitor that calls it.
struct ScriptRig {
    ScriptRig() {
        CNet::CNetLog::SetSink([](CNet::CNetLog::Level, std::string_view) {});
        folder = std::filesystem::temp_directory_path() / ("bench_net_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "lua");
        std::ofstream(folder / "lua" / "main.lua") << R"(
frames = 0
function HandleSocketData(key, pkg)
  if key == 101 then frames = frames + 1 end
  CByteBufferPool.getInstance():pushDp(pkg)
end
function main() end
)";
        engine::Application::SetPersistentDataPath(folder.string());
        GlobalPath::is_lua_encry = false;
        InstallSystemServices();
        CByteBufferPool::getInstance()->initPool();
        lua = CLuaManager::getInstance();
        lua->initLua("main");
        for (int i = 0; i < 300 && !lua->IsRunning(); ++i) engine::Engine::Instance().Frame(1.0f / 30);
        if (!lua->IsRunning()) throw std::runtime_error("the Lua state did not start");
        monitor = CNetMonitor::getInstance();
        monitor->AddSocketConnect(std::string("127.0.0.1"), listener.Port());
        server = listener.Accept();
    }
    ~ScriptRig() {
        monitor->Release();
        ::close(server);
        CNetMonitor::g_instance.reset();
        CLuaManager::g_instance.reset();
        engine::Engine::Reset();
        std::filesystem::remove_all(folder);
        CNet::CNetLog::SetSink({});
    }
    double Frames() {
        lua_getglobal(lua->m_LuaState, "frames");
        double n = lua_tonumber(lua->m_LuaState, -1);
        lua_pop(lua->m_LuaState, 1);
        return n;
    }
    std::filesystem::path folder;
    Listener listener;
    CLuaManager* lua = nullptr;
    engine::Ref<CNetMonitor> monitor;
    int server = -1;
};

// One frame per iteration, sent at a random moment of a 30 fps frame; the
// time until HandleSocketData has run for it (taken as onUpdate returns).
void BM_HandleSocketDataLatencyAt30Fps(benchmark::State& state) {
    using namespace std::chrono;
    const auto framePeriod = duration_cast<Clock::duration>(duration<double>(1.0 / 30));
    const auto one = Frames(1);
    ScriptRig rig;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> offsetUs(0, 33333);
    std::vector<double> ms;
    auto nextFrame = Clock::now() + framePeriod;
    for (auto _ : state) {
        const double before = rig.Frames();
        const auto sendAt = Clock::now() + microseconds(offsetUs(rng));
        std::thread sender([&] {
            std::this_thread::sleep_until(sendAt);
            SendAll(rig.server, one.data(), one.size());
        });
        Clock::time_point deliveredAt;
        while (rig.Frames() == before) {
            std::this_thread::sleep_until(nextFrame);
            nextFrame += framePeriod;
            rig.monitor->onUpdate();  // first in the frame, as the per-frame driver does
            deliveredAt = Clock::now();
            engine::Engine::Instance().Frame(1.0f / 30);
        }
        sender.join();
        const double latency = duration<double>(deliveredAt - sendAt).count();
        ms.push_back(latency * 1000);
        state.SetIterationTime(latency);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["max_ms"] = ms.back();
}

void BM_BareLatency(benchmark::State& state) {
    using namespace std::chrono;
    const auto one = Frames(1);
    Listener listener;
    int client = ConnectClient(listener.Port());
    int server = listener.Accept();
    uint8_t buf[256];
    std::vector<double> ms;
    for (auto _ : state) {
        const auto sendAt = Clock::now();
        SendAll(server, one.data(), one.size());
        size_t have = 0;
        while (have < kFrame) have += size_t(std::max<ssize_t>(0, ::recv(client, buf + have, sizeof buf - have, 0)));
        const double latency = duration<double>(Clock::now() - sendAt).count();
        ms.push_back(latency * 1000);
        state.SetIterationTime(latency);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    ::close(client);
    ::close(server);
}

size_t HeapInUse() {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
}

// Arg: the receive cap in MiB. A sender thread writes 100 MB of frames with
// 96-byte bodies and then one frame of id 1001, generated piece by piece so
// that the flood itself takes no memory here. The scripts fall behind: they
// take nothing until the connection has paused its reading (or, without a
// reachable cap, until the sender is done), then drain everything queued,
// and again, until the last frame has arrived. Counters: rss_gain_mb, the
// most resident memory grew over its level before the flood (sampled when
// the backlog is largest, before each drain); heap_gain_mb, the same for
// the heap the allocator has handed out; backlog_peak_mb, the
// connection's largest backlog; pauses, how often reading paused.
void BM_FloodResident(benchmark::State& state) {
    constexpr size_t kFloodBytes = 100'000'000;
    constexpr size_t kFloodBody = 96;
    constexpr size_t kFloodFrame = CMsgFrame::PACKET_HEADER_SIZE + kFloodBody;
    constexpr size_t kCount = kFloodBytes / kFloodFrame;
    const size_t cap = size_t(state.range(0)) << 20;
    const size_t previousCap = CNet::CSocket::SetDefaultRecvCap(cap);
    double gainMb = 0, heapMb = 0, peakMb = 0, pauses = 0;
    for (auto _ : state) {
        MonitorRig rig;
        auto socket = rig.monitor->GetSocketByAddr(std::string("127.0.0.1"), rig.listener.Port());
        std::atomic<bool> lastArrived{false};
        rig.monitor->onReceivePack = [&](int32_t key, const std::shared_ptr<CDataPackage>& p) {
            if (key == CNet::MSG && p->servantname == 1001) lastArrived = true;
            CByteBufferPool::getInstance()->pushDp(p);
        };
        while (rig.monitor->PendingEntries() == 0) rig.monitor->onUpdate();  // the connect entry
        rig.monitor->onUpdate();
        const size_t before = ResidentBytes(), heapBefore = HeapInUse();
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            std::vector<uint8_t> piece;
            for (size_t i = 0; i < kCount;) {
                piece.assign(std::min<size_t>(kCount - i, 4096) * kFloodFrame, 0x5A);
                for (size_t at = 0; at < piece.size(); at += kFloodFrame, ++i)
                    CMsgFrame::EncodeRecvHeader(piece.data() + at, {uint32_t(i), 1000, uint32_t(kFloodBody)});
                SendAll(rig.server, piece.data(), piece.size());
            }
            uint8_t last[CMsgFrame::PACKET_HEADER_SIZE];
            CMsgFrame::EncodeRecvHeader(last, {uint32_t(kCount), 1001, 0});
            SendAll(rig.server, last, sizeof last);
            sent = true;
        });
        size_t most = 0, mostHeap = 0;
        bool wasPaused = false;
        while (!lastArrived) {
            while (!socket->ReceivePaused() && !sent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (socket->ReceivePaused() && !wasPaused) ++pauses;
            most = std::max(most, ResidentBytes());
            mostHeap = std::max(mostHeap, HeapInUse());
            do {
                rig.monitor->onUpdate();
                wasPaused = socket->ReceivePaused();
            } while (rig.monitor->PendingEntries() > 0 && !lastArrived);
            if (sent && !lastArrived) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sender.join();
        gainMb = std::max(gainMb, double(most > before ? most - before : 0) / 1e6);
        heapMb = std::max(heapMb, double(mostHeap > heapBefore ? mostHeap - heapBefore : 0) / 1e6);
        peakMb = std::max(peakMb, double(socket->PeakBacklog()) / 1e6);
    }
    CNet::CSocket::SetDefaultRecvCap(previousCap);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCount * kFloodFrame));
    state.counters["cap_mb"] = double(cap) / 1e6;
    state.counters["rss_gain_mb"] = gainMb;
    state.counters["heap_gain_mb"] = heapMb;
    state.counters["backlog_peak_mb"] = peakMb;
    state.counters["pauses"] = pauses / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_FloodResident)
    ->Arg(int64_t(CNet::CSocket::DEFAULT_RECV_CAP >> 20))
    ->Arg(1024)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MonitorReceive)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BareReceive)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HandleSocketDataLatencyAt30Fps)->Iterations(90)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLatency)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
