#pragma once
// The hot update: brings the scripts and bundles of the writable data folder
// up to the content server's newest version before the scripts start. Stages
// (each a task resuming in later frames on the main thread): the first-package
// pass, the permission request, the version check, the new-application alert,
// the size gate, then the file lists and ten parallel download routines.
//
// Every run ends in exactly one of: one progress report of fraction 1, one
// error, or the application quitting; every report before has a fraction
// below 1. Every request has a time-out and every file and list a bounded
// number of tries (settings, see hotfix::Settings), so a run never hangs.
// A downloaded file is written under a temporary name and renamed into the
// stage (HotfixStage) only after its MD5 matched; when every file of the pass
// is staged, verified and (zips) unpacked, one switch puts them in place
// together with "miniVersion", so a start sees the old version or the new.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/SwitchableComponent.h"
#include "engine/Task.h"
#include "engine/WebRequest.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/core/util/BackgroundJob.h"
#include "system/launcher/hotfix/HotfixData.h"

class CHotfixManagerNew : public engine::SwitchableComponent {
public:
    using HotfixFlag = ::HotfixFlag;
    using HotfixType = ::HotfixType;
    using HotfixUnit = ::HotfixUnit;
    using HotfixResource = ::HotfixResource;
    using HotfixError = ::HotfixError;
    using HotfixData = ::HotfixData;
    using HotfixFile = ::HotfixFile;

    static engine::Ref<CHotfixManagerNew> m_instance;
    // Added, disabled, to the main camera's object when missing.
    static CHotfixManagerNew* getInstance();
    // Whether the update server allowed the update (true at start).
    static bool isCanHotfix;

    void BeginHotfix(const EVENT_ELEMENT_HOTFIX_PROGRESS& onProgress, const EVENT_ELEMENT_HOTFIX_ERROR& onError);
    void RealHotfix();
    static void QuitGame(const engine::Ref<engine::GameObject>& clicked = nullptr);
    void Pause(bool flag);

    HotfixData hotfixData;
    bool m_downloadSpecifiedVersion = false;
    bool m_realHotfixing = false;

    // Download state of the current pass.
    std::deque<HotfixFile> m_notDownQueue;
    size_t m_hasDownCount = 0;
    std::vector<HotfixFile> m_allFiles;
    int64_t m_totalSize = 0;
    int64_t m_hasSize = 0;
    int64_t m_hasSizeLast = 0;
    int64_t m_lastUpdateTime = 0;

    // Class-start values of the statics (tests).
    static void ResetForTests();

protected:
    void OnDestroy() override;

private:
    struct Pass;  // one pass's lists and downloads

    engine::Task HoftFixSpecifiedVersion();
    engine::Task BeginHotfixRunner();
    engine::Task RequestHotfixCheck();
    void ReHttpHotfixCheck(const std::string& answer);
    void DownLoadHotfixZip();
    void OnDownLoadHotfixZip();
    engine::Task DownloadAssets();
    // Lists of the versions of one pass, merged; none after a list error
    // (already logged).
    engine::Task FetchLists(std::string base, std::vector<int32_t> versions, bool mainPass,
                            std::shared_ptr<std::optional<hotfix::FileTable>> out);
    // Drops the files present with their MD5 (off the main thread).
    engine::Task Compare(std::vector<HotfixFile> files, std::shared_ptr<std::vector<HotfixFile>> out);
    void StartDownloads(std::vector<HotfixFile> files);
    engine::Task AsyncDownloadCoroutine(uint64_t runSerial);
    // Starts a file's download into its temporary name.
    engine::Ref<engine::WebRequest> SendFileRequest(const HotfixFile& file);
    void reEnqueue(HotfixFile file);
    // A body's MD5 check and its write into the stage, on a worker.
    struct StagingWrite {
        struct Result {
            std::string md5, error;
            bool md5Wrong = false, stored = false;
        };
        HotfixFile file;
        int64_t received = 0;
        std::shared_ptr<Result> result;
        std::unique_ptr<BackgroundJob> job;
    };
    static StagingWrite StartStagingWrite(HotfixFile file, std::vector<uint8_t> body);
    // After the job: true when the file is staged; otherwise logs why.
    static bool Settle(StagingWrite& w);
    // Counts a failed try: the wait before the next, or -1 when the pass
    // gave up.
    float RetryWait(HotfixFile& file);
    // Counts a stored file: true when it was the pass's last.
    bool CountStored(int64_t received);
    void PassDone();
    // Switches the staged pass in, then goes on as the pass's end does.
    engine::Task FinishPass();
    // Commits the stage with these settings (off the main thread) and puts
    // it in place; switched tells whether all of it is.
    engine::Task SwitchIn(nlohmann::ordered_json settings, std::shared_ptr<bool> switched);
    void PassFailed(const std::string& why);
    void CallProgress(bool final = false);
    engine::Task DownLoadFinish();

    // The run's one end.
    void EndWithProgress(float progress, float speed, int64_t has, int64_t total);
    void EndWithError(HotfixError error);
    void ShowQuitAlert(const std::string& text);
    engine::Ref<engine::WebRequest> NewRequest(const std::string& url, int timeoutS, bool certCheck = false,
                                               size_t maxBytes = 0);

    EVENT_ELEMENT_HOTFIX_PROGRESS m_onProgress;
    EVENT_ELEMENT_HOTFIX_ERROR m_onError;
    hotfix::Settings m_settings;
    bool m_ended = false;
    bool m_passFinished = false;
    uint64_t m_passSerial = 0;
    int m_routinesRunning = 0;
    std::vector<engine::Ref<engine::WebRequest>> m_inFlight;
    // Files in place that the staged version removes (zips it unpacked).
    std::vector<std::string> m_removeOnCommit;
};
