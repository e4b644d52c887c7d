// The main thread's cost of one frame while a PC channel has 50 HTTP
// requests in flight (to a local server that accepts and never answers, so
// they stay in flight), beside its yardsticks: the same frame with none, and
// the bare libcurl multi poll over 50 such transfers (the least any
// non-blocking client pays per frame).

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "system/platform/PCChannalBase.h"

namespace {

constexpr int kInFlight = 50;

// Accepts every connection and keeps it open without a byte of answer.
class SilentServer {
public:
    SilentServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 256);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd < 0) return;
                std::lock_guard lock(m_mutex);
                m_open.push_back(fd);
            }
        });
    }
    ~SilentServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
        for (int fd : m_open) ::close(fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/silent"; }

private:
    int m_listen = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<int> m_open;
    std::thread m_thread;
};

void Frames(benchmark::State& state, int inFlight) {
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    SilentServer server;
    auto channel = engine::GameObject::Create("channel")->AddComponent<PCChannalBase>();
    // A request that ends (a time-out) is replaced, so the count holds.
    std::function<void()> issue = [&] { channel->HttpGet([&](bool, const std::string&) { issue(); }, server.Url()); };
    for (int i = 0; i < inFlight; ++i) issue();
    for (int i = 0; i < 30; ++i) engine::Engine::Instance().Frame(1.0f / 30.0f);  // connections settle
    for (auto _ : state) engine::Engine::Instance().Frame(1.0f / 30.0f);
    state.counters["in_flight"] = inFlight;
    engine::GameObject::DestroyImmediate(channel->GetGameObject());
    engine::Engine::Reset();
}

void BM_FrameWith50RequestsInFlight(benchmark::State& state) { Frames(state, kInFlight); }
BENCHMARK(BM_FrameWith50RequestsInFlight)->Unit(benchmark::kMicrosecond);

void BM_FrameWithNoRequest(benchmark::State& state) { Frames(state, 0); }
BENCHMARK(BM_FrameWithNoRequest)->Unit(benchmark::kMicrosecond);

void BM_RawCurlMultiPoll50(benchmark::State& state) {
    SilentServer server;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = curl_multi_init();
    std::vector<CURL*> easy;
    const std::string url = server.Url();
    for (int i = 0; i < kInFlight; ++i) {
        CURL* e = curl_easy_init();
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_multi_add_handle(multi, e);
        easy.push_back(e);
    }
    int running = 0;
    for (int i = 0; i < 30; ++i) curl_multi_perform(multi, &running);
    for (auto _ : state) {
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) benchmark::DoNotOptimize(m);
    }
    state.counters["in_flight"] = running;
    for (CURL* e : easy) {
        curl_multi_remove_handle(multi, e);
        curl_easy_cleanup(e);
    }
    curl_multi_cleanup(multi);
}
BENCHMARK(BM_RawCurlMultiPoll50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
