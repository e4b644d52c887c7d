#pragma once
// Downloads named bundles from the content server's on-demand folder
// (GlobalPath::AssetsUrl) into the writable asset folder, one batch at a
// time: a blocking size probe per name (one per frame), then at most three
// requests in flight, each failed name tried up to five times. Batches
// started while one runs wait their turn and keep their own callbacks. A
// batch always ends with fnAllComplete; when some names could not be fetched,
// fnError(their number) runs just before it. A download is kept
// only when complete and, for a bundle, only when it is a bundle container:
// it is written beside its final name and renamed.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "script/LuaRef.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/core/util/RetryPolicy.h"

class CAssetLoaderManager : public engine::SwitchableComponent {
public:
    static CAssetLoaderManager* getInstance();
    static engine::Ref<CAssetLoaderManager> m_instance;

    static constexpr int32_t ERROR_COUNT_MAX = 3;
    static constexpr RetryPolicy kRetry{ERROR_COUNT_MAX + 2};
    static constexpr int32_t MAX_REQUESTS = 3;

    void DownloadAssets(const std::vector<std::string>& assets, EVENT_ELEMENT_ASSETS_PROGRESS fnProgress,
                        EVENT_ELEMENT_ASSETS_ERROR fnError, EVENT_VOID fnAllComplete, EVENT_VOID fnComplete,
                        bool isRootAsset);
    void DownloadAssetsByLua(const script::LuaTable& assetsTbl, EVENT_ELEMENT_ASSETS_PROGRESS fnProgress,
                             EVENT_ELEMENT_ASSETS_ERROR fnError, EVENT_VOID fnAllComplete, EVENT_VOID fnComplete);
    void Pause(bool pause);

    // Where a name is stored: the loader's local folder (the writable
    // folder on phones), or the writable asset folder for root batches;
    // names not ending in ".zip" or ".ab" get ".ab".
    static std::string SavedPath(const std::string& name, bool isRootAsset);
    static std::string Address(const std::string& name);

    // --- state of the running batch (tests read it) ---
    EVENT_ELEMENT_ASSETS_PROGRESS m_luaFnProgress;
    EVENT_ELEMENT_ASSETS_ERROR m_luaFnError;
    EVENT_VOID m_luaFnAllComplete;
    EVENT_VOID m_luaFnComplete;
    std::deque<std::string> m_notDownQueue;
    std::vector<std::string> m_hasDownQueue;
    std::map<std::string, int32_t> m_errorCountDic;
    bool m_isPause = false;
    int64_t m_totalSize = 0, m_hasSize = 0, m_hasSizeLast = 0;
    int64_t m_lastUpdateTime = 0;
    std::vector<std::string> m_allAssets;
    std::unordered_set<std::string> m_downloadingQueue;
    int32_t m_RequestCount = 0;
    bool m_isRootAsset = false;
    // Names of the running batch with a request in flight.
    std::multiset<std::string> m_inFlight;
    bool IsBusy() const { return m_running; }
    size_t QueuedBatches() const { return m_batches.size(); }

    // Probe and fallback time-out, seconds (the setting "asset_download_timeout", default 30).
    static int64_t TimeoutSeconds();
    // Size probes run this many at a time, ahead of the name being handled.
    static constexpr size_t kProbesInFlight = 8;
    // A probe's answer (the length by address) is kept for the run, as is
    // which servers refuse Head.
    static void ClearProbeAnswers();

    void Awake() override;

private:
    struct Batch {
        std::vector<std::string> names;
        EVENT_ELEMENT_ASSETS_PROGRESS fnProgress;
        EVENT_ELEMENT_ASSETS_ERROR fnError;
        EVENT_VOID fnAllComplete, fnComplete;
        bool isRootAsset = false;
    };

    void StartNextBatch();
    engine::Task ProbeTask(Batch batch);
    static engine::Ref<engine::WebRequest> StartProbe(const std::string& address);
    // A Head the server does not answer (405, 501): its server is probed
    // with a GET stopped after the headers from then on.
    static bool RefusedHead(const engine::WebRequest& probe);
    void NextStep();
    engine::Task RequestTask();
    void StoreBytes(const std::vector<uint8_t>& bytes, const std::string& name);
    void Requeue(const std::string& name);
    void FinishCheck();
    void EndBatch();
    void ReportProgress();
    void RunningTasks();

    std::deque<Batch> m_batches;
    std::vector<std::string> m_refused;  // names the probe or the name check refused
    bool m_running = false;
    uint64_t m_batchId = 0;
};
