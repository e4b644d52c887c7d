/*
 * Works through queued batches of asset names one stage at a time, passing control from task to
 * task through shared members instead of return values. DownloadAssets queues a batch and
 * StartNextBatch copies its callbacks into the members; ProbeTask then learns the sizes and fills
 * m_notDownQueue. RequestTask loops drain that queue, handing each good body to StoreBytes and
 * each bad one to Requeue, until FinishCheck finds nothing left and EndBatch reports and starts
 * the next batch. m_batchId changes at both ends of a batch, so a task that resumes after an await
 * can tell whether its batch is still the current one.
 */
#include "system/assets/CAssetLoaderManager.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "engine/AtomicFile.h"
#include "engine/BundleArchive.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "system/archive/SafeName.h"
#include "system/archive/UtilityZip.h"
#include "system/assets/CLoader/AssetName.h"
#include "system/assets/CLoader/AssetSettings.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/DependencyTable.h"
#include "system/assets/CLoader/FilePresence.h"
#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/util/Util.h"

namespace fs = std::filesystem;
using engine::Log;

engine::Ref<CAssetLoaderManager> CAssetLoaderManager::m_instance;

namespace {

const std::string kTag = "@@@@@loader_mgr =============== ";

// The size test comes first: without it a name shorter than the suffix would wrap the unsigned
// subtraction and compare would throw.
bool EndsWith(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// The error_code overload does not throw, so a path that cannot be examined counts as absent.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Content lengths by full address, shared by all batches. A static inside a function is built on
// first use, so no other static's start-up order matters.
std::unordered_map<std::string, int64_t>& ProbeAnswers() {
    static std::unordered_map<std::string, int64_t> answers;
    return answers;
}

// Servers (scheme, host and port) that answered a Head with 405 or 501.
std::unordered_set<std::string>& HeadRefused() {
    static std::unordered_set<std::string> origins;
    return origins;
}

// The search for the path starts 3 characters after the scheme's end, past "://", so the slashes
// there are not taken for the path's. An address without a path is returned whole; one without a
// scheme gives an empty string.
std::string OriginOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    return url.substr(0, url.find('/', scheme + 3));
}

}  // namespace

CAssetLoaderManager* CAssetLoaderManager::getInstance() { return ManagerOnMainCamera(m_instance, true); }

// The component stays disabled until StartNextBatch has work for it.
void CAssetLoaderManager::Awake() { SetEnabled(false); }

// Both are dropped together, so later probes ask the server again and begin with Head even where
// it was refused before.
void CAssetLoaderManager::ClearProbeAnswers() {
    ProbeAnswers().clear();
    HeadRefused().clear();
}

engine::Ref<engine::WebRequest> CAssetLoaderManager::StartProbe(const std::string& address) {
    // Head keeps the connection for the next probe; the stopped GET is for
    // servers that refuse Head.
    const bool head = !HeadRefused().count(OriginOf(address));
    // The choice is made at each call, so once RefusedHead has noted a server, calling this again
    // with the same address sends a GET.
    auto probe = head ? engine::WebRequest::Head(address) : engine::WebRequest::Get(address);
    probe->SetMaxRedirects(4);
    probe->SetMaxHeaderBytes(4096);
    // Without this the GET would fetch the whole asset only to learn its length.
    if (!head) probe->SetHeadersOnly(true);
    probe->SetTimeoutMs(TimeoutSeconds() * 1000);
    probe->Send();
    return probe;
}

// True means the caller should call StartProbe again for the same address. Other HTTP errors, such
// as 404, return false and stay ordinary failures; a GET probe returns false too, so a probe is
// repeated at most once.
bool CAssetLoaderManager::RefusedHead(const engine::WebRequest& probe) {
    if (probe.GetMethod() != "HEAD" || !probe.IsHttpError()) return false;
    const long code = probe.GetResponseCode();
    if (code != 405 && code != 501) return false;
    HeadRefused().insert(OriginOf(probe.GetUrl()));
    return true;
}

int64_t CAssetLoaderManager::TimeoutSeconds() {
    const int64_t s = CLoader::AssetSettings::GetInt("asset_download_timeout", 30);
    // A setting of zero or less falls back to 30, so a request is not given a zero or negative
    // time-out.
    return s > 0 ? s : 30;
}

std::string CAssetLoaderManager::Address(const std::string& name) {
    // The extension is joined before escaping, so name and extension are escaped as one segment
    // while the base address is left as it is.
    return GlobalPath::AssetsUrl() + CLoader::AssetName::EscapeSegment(name + GlobalPath::Extension_Asset);
}

std::string CAssetLoaderManager::SavedPath(const std::string& name, bool isRootAsset) {
    const std::string folder = isRootAsset ? GlobalPath::PATH_ASSETBUNDLE() : CLoader::CLoaderPath::GetABPathPersis();
    // A name that already carries one of the two extensions is used unchanged: "a.zip" stays
    // "a.zip", while "a" becomes "a.ab".
    if (EndsWith(name, GlobalPath::Extension_Zip) || EndsWith(name, GlobalPath::Extension_Asset)) return folder + name;
    return folder + name + GlobalPath::Extension_Asset;
}

void CAssetLoaderManager::DownloadAssets(const std::vector<std::string>& assets,
                                         EVENT_ELEMENT_ASSETS_PROGRESS fnProgress, EVENT_ELEMENT_ASSETS_ERROR fnError,
                                         EVENT_VOID fnAllComplete, EVENT_VOID fnComplete, bool isRootAsset) {
    // An empty list queues nothing, so none of its callbacks will run.
    if (assets.empty()) {
        Log::Error(kTag + "assets is null");
        return;
    }
    Batch b;
    // A name given twice is fetched once.
    std::unordered_set<std::string> seen;
    for (const std::string& n : assets) {
        // A name becomes a file under the asset folder.
        if (!SafeName::IsConfined(n)) {
            Log::Error(kTag + "refused asset name : " + n);
            continue;
        }
        if (seen.insert(n).second) b.names.push_back(n);
    }
    b.fnProgress = std::move(fnProgress);
    b.fnError = std::move(fnError);
    b.fnAllComplete = std::move(fnAllComplete);
    b.fnComplete = std::move(fnComplete);
    b.isRootAsset = isRootAsset;
    // A batch whose names were all refused above is still queued; it passes through the stages
    // with nothing to fetch and ends with fnAllComplete.
    m_batches.push_back(std::move(b));
    // While a batch runs, the new one only waits; EndBatch takes it from the queue.
    if (!m_running) StartNextBatch();
}

void CAssetLoaderManager::DownloadAssetsByLua(const script::LuaTable& assetsTbl,
                                              EVENT_ELEMENT_ASSETS_PROGRESS fnProgress,
                                              EVENT_ELEMENT_ASSETS_ERROR fnError, EVENT_VOID fnAllComplete,
                                              EVENT_VOID fnComplete) {
    std::vector<std::string> names;
    // A value that is no table leaves the list empty, which DownloadAssets logs and drops.
    if (assetsTbl.IsTable()) {
        const size_t n = assetsTbl.Length();
        // Lua arrays count from 1. An entry that yields no string becomes an empty name and is
        // left to the checks further on.
        for (size_t k = 1; k <= n; ++k) {
            names.push_back(assetsTbl.Get<std::optional<std::string>>(static_cast<int64_t>(k)).value_or(""));
        }
    }
    DownloadAssets(names, std::move(fnProgress), std::move(fnError), std::move(fnAllComplete), std::move(fnComplete),
                   false);
}

void CAssetLoaderManager::StartNextBatch() {
    if (m_batches.empty()) return;
    Batch b = std::move(m_batches.front());
    m_batches.pop_front();
    m_running = true;
    // EndBatch raises the id as well. If a batch runs as 1, its end makes it 2 and the next start
    // 3, so tasks of the ended batch match neither the idle time nor the next batch.
    ++m_batchId;
    m_luaFnProgress = b.fnProgress;
    m_luaFnError = b.fnError;
    m_luaFnAllComplete = b.fnAllComplete;
    m_luaFnComplete = b.fnComplete;
    m_isRootAsset = b.isRootAsset;
    SetEnabled(true);
    // The move comes last because the lines above still read b. ProbeTask takes the batch by
    // value, which keeps the names alive in the coroutine across its waits.
    StartTask(ProbeTask(std::move(b)));
}

engine::Task CAssetLoaderManager::ProbeTask(Batch batch) {
    int64_t total = 0;
    std::vector<std::string> keep;
    m_refused.clear();
    // The probes run a few at a time ahead of the name being handled, and
    // their answers are taken in the batch's order, one name a frame, so
    // what the batch logs, counts and keeps is as if each waited for its own.
    struct Probe {
        std::string address;
        engine::Ref<engine::WebRequest> request;  // none: answered from the run's answers
    };
    // One slot per name, at the same index. An empty slot means no probe is planned: the name is
    // unsafe, repeated or already in m_downloadingQueue.
    std::vector<std::optional<Probe>> probes(batch.names.size());
    std::unordered_set<std::string> planned;
    for (size_t i = 0; i < batch.names.size(); ++i) {
        const std::string& name = batch.names[i];
        if (!CLoader::AssetName::IsSafe(name) || m_downloadingQueue.count(name) || !planned.insert(name).second)
            continue;
        probes[i] = Probe{Address(name), nullptr};
    }
    size_t launched = 0;
    // Tops up the window of running probes. launched only moves forward, so a slot is started at
    // most once. With 20 unknown names the first call starts 0 to 7; if 0 is then done and 1 to 7
    // still run, the call for name 1 counts seven and starts number 8.
    auto launchAhead = [&](size_t from) {
        size_t inFlight = 0;
        for (size_t j = from; j < launched; ++j) {
            if (probes[j] && probes[j]->request && !probes[j]->request->IsDone()) ++inFlight;
        }
        for (; launched < probes.size() && inFlight < kProbesInFlight; ++launched) {
            // Slots without a probe, or whose length is already known, are passed over without
            // using up a place in the window.
            if (!probes[launched] || ProbeAnswers().count(probes[launched]->address)) continue;
            probes[launched]->request = StartProbe(probes[launched]->address);
            ++inFlight;
        }
    };
    for (size_t i = 0; i < batch.names.size(); ++i) {
        const std::string& name = batch.names[i];
        if (!CLoader::AssetName::Check(name, "DownloadAssets")) {
            m_refused.push_back(name);
            continue;
        }
        // A name already handled goes straight to the download list without a probe, so its bytes
        // are not part of m_totalSize. ReportProgress caps the fraction at 1 for such cases.
        if (m_downloadingQueue.count(name)) {
            keep.push_back(name);
            continue;
        }
        // A name passed over in planning can still get here; it needs a slot before the lines
        // below read it.
        if (!probes[i]) probes[i] = Probe{Address(name), nullptr};
        const std::string address = probes[i]->address;
        Log::Info("下载链接 : " + address);
        m_downloadingQueue.insert(name);
        launchAhead(i);
        bool removed = false;
        int64_t length = -1;
        std::string failure;
        // A remembered length is used only if no request was started for this slot; a started one
        // is waited for and its own answer taken.
        if (auto known = ProbeAnswers().find(address); known != ProbeAnswers().end() && !probes[i]->request) {
            length = known->second;
        } else {
            engine::Ref<engine::WebRequest> probe = probes[i]->request;
            if (!probe) probe = StartProbe(address);
            if (!probe->IsDone()) co_await probe;
            // Several Heads may have left before the server's first refusal was seen, so each of
            // them is checked here and repeated as a GET by itself.
            if (RefusedHead(*probe)) {
                probe = StartProbe(address);
                co_await probe;
            }
            // Releases the slot's hold on the finished request, which also keeps launchAhead from
            // looking at it again.
            probes[i]->request.reset();
            if (!probe->IsSuccess()) {
                failure = probe->GetError();
            } else {
                length = probe->GetContentLength();
                // Only a successful answer is remembered; a failure must not pass for a length
                // later.
                ProbeAnswers()[address] = length;
            }
        }
        if (!failure.empty()) {
            Log::Error(kTag + "asset : " + name + " \n exception : " + failure);
            removed = true;
        } else {
            // An empty asset is treated like a failed probe: it is not requested, and it adds to
            // the number given to fnError.
            if (length == 0) removed = true;
            total += length;
        }
        if (removed)
            m_refused.push_back(name);
        else
            keep.push_back(name);
        co_await engine::NextFrame{};
    }
    // The counters are reset only now, after the last probe and before the first request, so
    // progress and retries start from zero for exactly the names kept.
    m_hasSizeLast = 0;
    m_totalSize = total;
    m_hasSize = 0;
    m_allAssets = keep;
    m_notDownQueue.assign(keep.begin(), keep.end());
    m_hasDownQueue.clear();
    m_errorCountDic.clear();
    for (const std::string& n : keep) m_errorCountDic[n] = 0;
    m_lastUpdateTime = 0;
    std::error_code ec;
    fs::create_directories(GlobalPath::PATH_ASSETBUNDLE(), ec);
    // "x" is only a filler name: SavedPath adds the folder that fits this batch, and parent_path
    // takes the filler off again.
    fs::create_directories(fs::path(SavedPath("x", m_isRootAsset)).parent_path(), ec);
    // Called even when nothing was kept; the empty queue then leads through FinishCheck to
    // EndBatch, so the callbacks still run.
    NextStep();
}

// Starts one request loop per call. A batch therefore opens with a single loop, and each stored
// file adds another through StoreBytes until MAX_REQUESTS holds them back; a loop that finds no
// place or no name simply ends.
void CAssetLoaderManager::NextStep() {
    if (m_notDownQueue.empty()) {
        SetEnabled(false);
        FinishCheck();
        return;
    }
    SetEnabled(true);
    StartTask(RequestTask());
}

engine::Task CAssetLoaderManager::RequestTask() {
    const uint64_t batch = m_batchId;
    // Checked again after each request, so a pause, a full set of requests or the end of the batch
    // stops the loop without cancelling anything already sent.
    while (!m_isPause && !m_notDownQueue.empty() && m_RequestCount < MAX_REQUESTS && batch == m_batchId) {
        const std::string name = m_notDownQueue.front();
        m_notDownQueue.pop_front();
        const std::string address = Address(name);
        const std::string savePath = SavedPath(name, m_isRootAsset);
        Log::Info("@@@@@loader_mgr AsyncDownloadCoroutine url=" + address + " savePath=" + savePath);
        auto request = engine::WebRequest::Get(address);
        request->SetTimeoutMs(TimeoutSeconds() * 1000);
        request->Send();
        m_RequestCount += 1;
        // Must be noted before the wait: the name is in no queue now, and FinishCheck would
        // otherwise take it for lost and queue it again, or end the batch too early.
        m_inFlight.insert(name);
        co_await request;
        // Erasing through the iterator removes one entry; erasing by value would remove all equal
        // entries of the multiset.
        m_inFlight.erase(m_inFlight.find(name));
        m_RequestCount -= 1;
        // StoreBytes throws when the file cannot be written; caught here, that counts as a failed
        // try like a network error.
        try {
            const std::vector<uint8_t>& body = request->GetData();
            const int64_t declared = request->GetContentLength();
            if (!request->IsDone()) {
                Log::Error(kTag + "AsyncDownloadCoroutine is not done " + address);
                Requeue(name);
            } else if (!request->IsSuccess()) {
                Log::Error(kTag + "AsyncDownloadCoroutine fail : " + request->GetError() + "\n" + address);
                Requeue(name);
            } else if (request->GetFinalUrl().find("404.html") != std::string::npos) {
                Log::Error(kTag + "AsyncDownloadCoroutine fail : redirected to " + request->GetFinalUrl() + "\n" +
                           address);
                Requeue(name);
            } else if (body.empty() || (declared >= 0 && static_cast<int64_t>(body.size()) < declared)) {
                Log::Error(kTag + "AsyncDownloadCoroutine fail : " + std::to_string(body.size()) + " of " +
                           std::to_string(declared) + " bytes\n" + address);
                Requeue(name);
            } else if (std::string why; EndsWith(savePath, GlobalPath::Extension_Asset) &&
                                        !engine::BundleReader::ParseHeadMemory(body.data(), body.size(), why)) {
                // A captive portal's page answered with 200: stored, it would
                // count as present for ever.
                Log::Error(kTag + "AsyncDownloadCoroutine fail : the answer is not a bundle (" + why + ")\n" + address);
                Requeue(name);
            } else {
                Log::Info(kTag + "AsyncDownloadCoroutine success : " + savePath);
                StoreBytes(body, name);
            }
        } catch (const std::exception& e) {
            Log::Error(kTag + "AsyncDownloadCoroutine exception : " + e.what() + "\n" + address);
            Requeue(name);
        }
        // A failure that emptied the queue still has to end the batch.
        if (m_notDownQueue.empty() && m_inFlight.empty() && batch == m_batchId && m_running) FinishCheck();
    }
}

void CAssetLoaderManager::StoreBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    const std::string savePath = SavedPath(name, m_isRootAsset);
    // Counted before the write and taken back if it fails, so a file fetched again is not counted
    // twice.
    m_hasSize += static_cast<int64_t>(bytes.size());
    std::string error;
    engine::AtomicFile out(savePath);
    // A bundle that does not open is deleted and fetched again, so its store
    // need not wait for the disk (two flushes per file on the main thread
    // were most of a large batch's time); archives, unpacked at once, do.
    if (EndsWith(savePath, GlobalPath::Extension_Asset)) out.SkipFlush();
    if (!out.Append(bytes.data(), bytes.size()) || !out.Commit(&error)) {
        if (error.empty()) error = out.Error();
        m_hasSize -= static_cast<int64_t>(bytes.size());
        throw std::runtime_error(error);
    }
    // Both calls follow the commit, when the new file is in place under savePath.
    CLoader::DependencyTable::Invalidate(savePath);
    CLoader::FilePresence::Changed(savePath);
    m_hasDownQueue.push_back(name);
    if (EndsWith(savePath, GlobalPath::Extension_Zip)) {
        // Cuts the 4 characters of ".zip": "pack.zip" gives the twin "pack.ab". If the twin
        // already exists, the archive is not unpacked.
        const std::string twin = savePath.substr(0, savePath.size() - 4) + GlobalPath::Extension_Asset;
        if (!Exists(twin)) UtilityZip::UnzipFile(savePath, fs::path(savePath).parent_path().string());
    }
    // Copied before NextStep, because EndBatch clears the members and the next batch puts its own
    // callbacks there.
    EVENT_VOID complete = m_luaFnComplete;
    const uint64_t batch = m_batchId;
    // Must come before NextStep, which may end the batch and clear the progress callback.
    ReportProgress();
    NextStep();
    // The batch may have ended inside NextStep (then only fnAllComplete ran).
    if (complete && batch == m_batchId && m_luaFnComplete) {
        // Cleared before the call, so fnComplete runs at most once per batch: after the first
        // stored file that leaves the batch running.
        m_luaFnComplete.Clear();
        complete();
    }
}

void CAssetLoaderManager::Requeue(const std::string& name) {
    // The count is of requeues: ERROR_COUNT_MAX + 1 of them, so
    // ERROR_COUNT_MAX + 2 tries in all, at once, no wait.
    int32_t& count = m_errorCountDic[name];
    if (!kRetry.MayRetry(count + 1)) return;
    // Goes to the front, so a failed name is tried again before names not yet requested.
    m_notDownQueue.push_front(name);
    count += 1;
}

// Decides whether the batch is over. It compares the kept names with the disk instead of trusting
// the queues, and queues again whatever is missing for no known reason.
void CAssetLoaderManager::FinishCheck() {
    if (!m_running) {
        Log::Error(kTag + "m_allAssets is null");
        return;
    }
    if (m_allAssets.empty()) Log::Error(kTag + "m_allAssets is null");
    for (const std::string& name : m_allAssets) {
        auto it = m_errorCountDic.find(name);
        // The same test as in Requeue. Without it a name that used up its tries would be queued
        // here again and the batch would never end.
        const bool dropped = it != m_errorCountDic.end() && !kRetry.MayRetry(it->second + 1);
        const bool queued = std::find(m_notDownQueue.begin(), m_notDownQueue.end(), name) != m_notDownQueue.end();
        if (!dropped && !queued && !m_inFlight.count(name) && !Exists(SavedPath(name, m_isRootAsset))) {
            m_notDownQueue.push_back(name);
        }
    }
    if (!m_notDownQueue.empty()) {
        SetEnabled(true);
        // Nothing starts while paused or at the limit; Pause(false) or a loop still running picks
        // the queue up later.
        if (m_RequestCount < MAX_REQUESTS && !m_isPause) StartTask(RequestTask());
        return;
    }
    // Requests still running for this batch end it when they finish.
    if (!m_inFlight.empty()) return;
    EndBatch();
}

void CAssetLoaderManager::EndBatch() {
    // Failures are the names refused while probing plus the kept ones not on disk: 2 refused and 1
    // missing report 3. This must be counted before StartNextBatch, which changes m_isRootAsset.
    int32_t failed = static_cast<int32_t>(m_refused.size());
    for (const std::string& name : m_allAssets) {
        if (!Exists(SavedPath(name, m_isRootAsset))) ++failed;
    }
    // Copies outlive the clearing below and the next batch's overwriting of the members; the calls
    // at the end use them.
    EVENT_ELEMENT_ASSETS_ERROR onError = m_luaFnError;
    EVENT_VOID onAll = m_luaFnAllComplete;
    m_allAssets.clear();
    m_luaFnProgress.Clear();
    m_luaFnError.Clear();
    m_luaFnAllComplete.Clear();
    m_luaFnComplete.Clear();
    m_hasDownQueue.clear();
    m_refused.clear();
    m_lastUpdateTime = 0;
    m_running = false;
    ++m_batchId;
    SetEnabled(false);
    // The next batch starts before these callbacks run, so one started from
    // inside them queues behind it with callbacks of its own.
    StartNextBatch();
    // Scripts wait for fnAllComplete to go on, so a batch always ends with it;
    // the names that could not be fetched are reported first.
    if (failed > 0) {
        Log::Error(kTag + std::to_string(failed) + " assets could not be downloaded");
        if (onError) onError(failed);
    } else {
        Log::Info("下载ab资源完成");
    }
    if (onAll) onAll();
}

void CAssetLoaderManager::ReportProgress() {
    if (!m_luaFnProgress) return;
    float progress = 0.0f;
    if (m_totalSize >= 1) {
        progress = static_cast<float>(m_hasSize) / static_cast<float>(m_totalSize);
        // Probed and received sizes can differ slightly, so with nothing left to request 96 of 100
        // bytes is shown as complete.
        if (progress > 0.95f && m_notDownQueue.empty() && !m_hasDownQueue.empty()) progress = 1.0f;
        if (progress > 1.0f) progress = 1.0f;
    }
    const int64_t now = Util::getMs();
    float speed = 0.0f;
    if (m_lastUpdateTime > 0) {
        const int64_t frameMs = std::llround(double(engine::Time::GetUnscaledDeltaTime()) * 1000.0);
        // Two files stored within the same millisecond would give zero elapsed time; the frame's
        // length then serves as the least interval. For example, 500000 bytes in 250 ms give
        // 2000000 bytes a second. The first report of a batch has no earlier time and gives speed
        // 0.
        const int64_t elapsed = std::max(now - m_lastUpdateTime, frameMs);
        if (elapsed > 0) {
            speed = static_cast<float>(
                static_cast<int32_t>(double(m_hasSize - m_hasSizeLast) / (double(elapsed) / 1000.0)));
        }
    }
    // Updated even while paused, so the first report after resuming does not count the paused
    // bytes in its speed.
    m_hasSizeLast = m_hasSize;
    m_lastUpdateTime = now;
    if (!m_isPause) m_luaFnProgress(progress, speed, m_hasSize, m_totalSize);
}

void CAssetLoaderManager::Pause(bool pause) {
    DB::Log(kTag + "Pause: " + (pause ? "True" : "False"));
    // Pausing only sets the flag: requests already sent finish and are stored, and the loops stop
    // at their next check.
    m_isPause = pause;
    if (pause || !m_running) return;
    // Requests still in flight keep their count; the batch's own folder stays.
    const int32_t free = MAX_REQUESTS - m_RequestCount;
    // One loop per free place: with 1 request in flight, at most 2 are started. A surplus loop
    // ends by itself at its first check.
    for (int32_t i = 0; i < free && !m_notDownQueue.empty(); ++i) StartTask(RequestTask());
}
