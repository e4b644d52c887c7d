/*
 * Takes a bundle's bytes from a web request or the download cache, parses them on a thread of
 * their own and builds the bundle back on the main thread. Send picks the source, OnTransferDone
 * sorts out how the transfer ended, and StartParse hands a copy of the bytes to a worker. The
 * worker and the main thread share a Work, and a task posted by the worker finds the request in
 * the waiting list and calls Finish. Workers holds the threads and waiting requests for the whole
 * process, and its generation counter lets an engine reset drop what was started before it.
 */
#include "engine/BundleRequest.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "engine/BundleCache.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

// What a worker thread touches: bytes in, parsed data or an error out. It
// holds no engine object, so nothing engine-side is released off the main
// thread.
struct BundleRequest::Work {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::string cacheFile;
    std::unique_ptr<BundleData> data;
    std::string error;
    // Set as the worker's last step, so a thread whose flag is up can be joined almost without
    // waiting.
    std::atomic<bool> finished{false};
};

namespace {

struct Workers {
    // Guards threads only; waiting is left to the main thread and the counter is atomic.
    std::mutex mutex;
    std::vector<std::pair<std::thread, std::shared_ptr<BundleRequest::Work>>> threads;
    // Requests waiting for their worker, kept alive on the main thread.
    std::vector<std::pair<Ref<BundleRequest>, std::shared_ptr<BundleRequest::Work>>> waiting;
    // Goes up by one at each engine reset. A parse started at generation 0 that ends after a reset
    // sees 1 and its result is dropped.
    std::atomic<uint64_t> generation{0};
    bool listening = false;

    // Joins what still runs at exit, so no thread outlives the process's statics.
    ~Workers() { JoinFinished(true); }
    static Workers& Get() {
        static Workers w;
        return w;
    }
    // Moves the threads out under the lock and joins them after releasing it, so the mutex is not
    // held while a parse runs to its end. With all false, running threads stay in the list; with
    // all true, the call blocks until each one has ended.
    void JoinFinished(bool all) {
        std::vector<std::thread> done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = threads.begin(); it != threads.end();) {
                if (all || it->second->finished.load()) {
                    done.push_back(std::move(it->first));
                    it = threads.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& t : done) t.join();
    }
};

}  // namespace

Ref<BundleRequest> BundleRequest::Get(std::string url) { return Ref<BundleRequest>(new BundleRequest(std::move(url))); }

size_t BundleRequest::ParsingCount() {
    Workers& w = Workers::Get();
    std::lock_guard<std::mutex> lock(w.mutex);
    return size_t(
        std::count_if(w.threads.begin(), w.threads.end(), [](const auto& t) { return !t.second->finished.load(); }));
}

float BundleRequest::GetProgress() const {
    // Half a transfer gives 0.45, a complete one 0.9 until Finish. A request served from the cache
    // without a transfer has no m_web and stays at 0 until it is done.
    if (m_done) return 1.0f;
    if (!m_web) return 0.0f;
    // The transfer is most of the work; parsing gives the last tenth.
    return m_web->IsDone() ? 0.9f : 0.9f * m_web->GetDownloadProgress();
}

BundleRequest& BundleRequest::Send() {
    if (m_sent) return *this;
    m_sent = true;
    Workers& w = Workers::Get();
    // The listener is registered once per process, by the first Send. The counter goes up before
    // the join so that workers still parsing do not post, and the waiting requests are released
    // last, when no worker is left.
    if (!std::exchange(w.listening, true)) {
        Engine::Instance().AddResetListener([] {
            Workers& ws = Workers::Get();
            ws.generation.fetch_add(1);
            ws.JoinFinished(true);
            ws.waiting.clear();
        });
    }
    // A cache miss falls through to the normal transfer. The empty file name passed to StartParse
    // keeps the worker from writing back what was just read from the cache.
    if (m_useCache && BundleCache::IsCachedScheme(m_url) && BundleCache::Load(m_url, m_data)) {
        m_fromCache = true;
        StartParse({});
        return *this;
    }
    m_web = WebRequest::Get(m_url);
    // The callback owns a reference, so the request lives through the transfer even when the
    // caller drops its own.
    Ref<BundleRequest> self(this);
    m_web->SetOnComplete([self](WebRequest& web) { self->OnTransferDone(web); });
    m_web->Send();
    return *this;
}

void BundleRequest::OnTransferDone(WebRequest& web) {
    const bool cached = BundleCache::IsCachedScheme(m_url);
    // Only a transfer without any answer falls back to the cache; a 404, say, is an answer and
    // goes on to the error branch.
    if (!web.IsSuccess() && !web.IsHttpError() && cached && BundleCache::Load(m_url, m_data)) {
        Log::Warning("The server of '" + m_url + "' cannot be reached (" + web.GetError() +
                     "); the cached copy is used");
        m_fromCache = true;
        StartParse({});
        return;
    }
    if (!web.IsSuccess()) {
        std::string error = web.GetError();
        if (web.IsHttpError()) error = "HTTP/1.1 " + std::to_string(web.GetResponseCode()) + " " + error;
        // IsSuccess takes an empty error text for success, so a failure must carry some text.
        if (error.empty()) error = "the transfer failed";
        // The body of a failed answer is kept as well, for GetData.
        m_data = web.GetData();
        Finish(std::move(error), nullptr);
        return;
    }
    m_data = web.GetData();
    StartParse(cached ? BundleCache::FileFor(m_url) : std::string());
}

void BundleRequest::StartParse(std::string cacheFile) {
    Workers& w = Workers::Get();
    // Clears away threads that are done, so the list does not grow with each request.
    w.JoinFinished(false);
    auto work = std::make_shared<Work>();
    // The worker reads its own copy; m_data stays with the request and GetData can be used during
    // the parse.
    work->bytes = std::make_shared<const std::vector<uint8_t>>(m_data);
    work->cacheFile = std::move(cacheFile);
    // Must come before the thread starts, since the posted task looks the request up here. The
    // worker captures only the Work, so the request's reference count is not touched off the main
    // thread.
    w.waiting.emplace_back(Ref<BundleRequest>(this), work);
    const uint64_t generation = w.generation.load();
    std::thread t([work, generation] {
        work->data = BundleReader::ParseMemory(work->bytes->data(), work->bytes->size(), work->error);
        // Only bytes that parse are kept; a failed write just leaves no copy.
        if (work->data && !work->cacheFile.empty()) BundleCache::Store(work->cacheFile, *work->bytes);
        Workers& ws = Workers::Get();
        if (ws.generation.load() == generation) {
            Engine::Instance().PostToMainThread([work, generation] {
                Workers& wm = Workers::Get();
                // Checked again because a reset may fall between the worker's post and this task.
                if (wm.generation.load() != generation) return;
                auto it =
                    std::find_if(wm.waiting.begin(), wm.waiting.end(), [&](const auto& p) { return p.second == work; });
                if (it == wm.waiting.end()) return;
                // Takes a reference before the erase, which may drop the last other one.
                Ref<BundleRequest> request = it->first;
                wm.waiting.erase(it);
                if (!work->data) {
                    Log::Error("The bundle from '" + request->m_url + "' is refused: " + work->error);
                    request->Finish(work->error, nullptr);
                    return;
                }
                Ref<AssetBundle> bundle = AssetBundle::FromData(std::move(work->data), request->m_url);
                request->Finish(bundle ? std::string() : "the bundle could not be loaded (see the log)", bundle);
            });
        }
        work->finished.store(true);
    });
    std::lock_guard<std::mutex> lock(w.mutex);
    w.threads.emplace_back(std::move(t), work);
}

// Closes the request for success and failure alike; m_data is left alone, so the raw bytes can
// still be read after a refusal.
void BundleRequest::Finish(std::string error, Ref<AssetBundle> bundle) {
    m_error = std::move(error);
    m_bundle = std::move(bundle);
    m_done = true;
}

}  // namespace engine
