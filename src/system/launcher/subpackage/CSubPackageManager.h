#pragma once
// Optional sub-package download, started by the scripts: fetch the
// sub-package's descriptor from the content server, check it against the
// installed content version and platform, fetch its list file, then every
// listed file into the writable asset folder with up to three requests in
// flight. Progress (fraction, bytes per second) and error codes go to two
// script functions; "subpackageIndex" is saved once every listed file is
// present. Main thread only; the tasks resume when a request completes.
//
// Every way a download can end reaches the scripts: the final progress, or
// one error code (ERR_*). Failed requests are tried a bounded number of
// times; names from the list never leave the asset folder.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/SwitchableComponent.h"
#include "engine/Task.h"
#include "system/core/callbacks/Callback.h"
#include "system/core/util/RetryFailures.h"
#include "system/core/util/RetryPolicy.h"

class CSubPackageManager : public engine::SwitchableComponent {
public:
    using ProgressFunction = Callback<float, int32_t>;  // (fraction, bytes per second)
    using ErrorFunction = Callback<int32_t>;            // (code)

    // Codes given to the error function.
    static constexpr int32_t ERR_DESCRIPTOR = 404;   // malformed descriptor
    static constexpr int32_t ERR_VERSION = 403;      // descriptor for another content version
    static constexpr int32_t ERR_PLATFORM = 500;     // descriptor for another platform
    static constexpr int32_t ERR_EMPTY_LIST = 100;   // the list names no file
    static constexpr int32_t ERR_UNREACHABLE = 504;  // no descriptor after every try
    static constexpr int32_t ERR_FILE = 502;         // a listed file failed every try
    static constexpr int32_t ERR_ARCHIVE = 415;      // a listed zip could not be unpacked whole
    static constexpr int32_t ERR_LIST_NAME = 406;    // the list names a file outside the asset folder

    static constexpr int32_t MAX_REQUESTS = 3;
    static constexpr int32_t DESCRIPTOR_TRIES = 20;
    static constexpr float DESCRIPTOR_RETRY_SECONDS = 5;
    static constexpr int32_t FILE_TRIES = 5;
    static constexpr float FILE_RETRY_SECONDS = 0.05f;
    static constexpr int32_t SPEED_SAMPLES = 20;
    // Reports before the final one stay below 1.
    static constexpr float NOT_FINAL_CAP = 0.99f;

    // Read at each begin from the settings (local, else shipped).
    struct Settings {
        int32_t requestTimeoutS = 5;                 // "subpackage_request_timeout": the descriptor
        int32_t stallTimeoutS = 20;                  // "subpackage_stall_timeout": a file with no byte for this long
        int32_t fileTries = FILE_TRIES;              // "subpackage_file_tries": tries of each file and the list
        int32_t descriptorTries = DESCRIPTOR_TRIES;  // "subpackage_descriptor_tries"
        static Settings Read();
    };

    static engine::Ref<CSubPackageManager> m_instance;
    // Added to the main camera's object when missing or destroyed.
    static CSubPackageManager* getInstance();

    // Begins the download of sub-package index; returns at once. A download
    // already running is dropped for the new one.
    void BeginSubPackage(int32_t index, const ProgressFunction& fnProgress, const ErrorFunction& fnError);
    // While paused no request starts and nothing is reported; requests
    // already sent complete and are stored.
    void Pause(bool pause);
    // The hot update's permission flag.
    static bool IsCanDownloadPackage();

    // The descriptor's URL for the installed content version.
    static std::string DescriptorUrl(int32_t index);

    ProgressFunction m_luaFnProgress;
    ErrorFunction m_luaFnError;
    std::deque<std::string> m_notDownQueue;  // names still to fetch
    std::deque<std::string> m_hasDownQueue;  // names fetched or found present
    std::optional<std::vector<std::string>> m_respArgs;
    bool m_isPause = false;
    int64_t m_totalSize = 0;
    int64_t m_hasSize = 0;
    int64_t m_hasSizeLast = 0;
    int64_t m_lastUpdateTime = 0;
    std::string m_assetListTxtName;
    int32_t downloadSpeedArr[SPEED_SAMPLES] = {};
    int32_t downLoadSpeedIndex = 0;
    int32_t downloadCount = 0;
    float downTime = 0;
    int32_t m_RequestCount = 0;
    int32_t downloadRunCount = 0;

private:
    engine::Task DescriptorTask(std::string url, int32_t generation);
    void CheckDescriptor(const std::string& text);
    void DownloadAsset();
    engine::Task FetchTask(std::string name, int32_t generation);
    engine::Task StoreFile(std::string name, std::vector<uint8_t> bytes, int32_t generation);
    // The line each download task ends with.
    void LogFetchEnd() const;
    void ReadList();
    // The confined names of the list file on disk; none when it is missing.
    // Names refused (leaving the folder) are logged and added to refused.
    std::optional<std::vector<std::string>> ListedNames(std::vector<std::string>* refused = nullptr);
    void CallProgress(bool final = false);
    void DownLoadFinish();
    void Fail(int32_t code);
    void Forget();
    std::string AssetFolder() const;
    std::string FileUrl(const std::string& name) const;

    int32_t m_generation = 0;
    int32_t m_version = 0;             // installed content version at the begin
    std::set<std::string> m_inFlight;  // names being fetched
    // Failed tries per name.
    RetryFailures m_fileFailures{RetryPolicy{FILE_TRIES, FILE_RETRY_SECONDS}};
    Settings m_settings;
};
