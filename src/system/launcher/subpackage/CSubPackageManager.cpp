/*
 * Downloads one numbered package of asset files into the asset folder and records its id once
 * every listed file is there. A descriptor fetched first gives the total size, the URL prefix, the
 * id and the name of a list file; that list is downloaded next and its names become the queue.
 * DownloadAsset starts requests from the queue, and each stored or failed file leads back to it
 * until nothing is queued or running, when DownLoadFinish checks the disk. The tasks share the
 * queue, the request count and the in-flight set, and after each wait they compare generations so
 * that a dropped download changes nothing.
 */
#include "system/launcher/subpackage/CSubPackageManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "system/core/log/DB.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/ServerConfig.h"
#include "system/core/util/Util.h"
#include "system/core/util/UtilObject.h"
#include "system/archive/ArchiveUnpacker.h"
#include "system/core/util/BackgroundJob.h"
#include "system/launcher/hotfix/CHotfixManagerNew.h"
#include "system/launcher/subpackage/SubPackageLists.h"

namespace fs = std::filesystem;

namespace {

const std::string kTag = "@@@@@subpackage_mgr =============== ";

int32_t InstalledVersion() {
    return UtilObject::ToInt32(GameData::getInstance()->GetLocalValue(GameData::key_bigVersion));
}

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string, so a caller that must tell the two apart checks for existence first, as ListedNames
// does.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Written beside the target and renamed over it, so a failure never leaves
// a partial file that would later count as present.
bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
    return engine::AtomicFile::Write(path, bytes, &error, /*makeFolders*/ true);
}

// Local value, else shipped value, else the fallback; only positive numbers count.
int32_t SettingOr(const std::string& key, int32_t fallback) {
    GameData* data = GameData::getInstance();
    std::optional<std::string> v = data->GetLocalValue(key);
    // The shipped value is looked up only when the local one is absent. A local "0" therefore
    // gives the fallback, even where the shipped value is 30.
    if (!v) v = data->GetSourceValue(key);
    if (!v) return fallback;
    const int32_t n = UtilObject::ToInt32(v);
    return n > 0 ? n : fallback;
}

}  // namespace

engine::Ref<CSubPackageManager> CSubPackageManager::m_instance;

CSubPackageManager::Settings CSubPackageManager::Settings::Read() {
    Settings s;
    s.requestTimeoutS = SettingOr("subpackage_request_timeout", s.requestTimeoutS);
    s.stallTimeoutS = SettingOr("subpackage_stall_timeout", s.stallTimeoutS);
    s.fileTries = SettingOr("subpackage_file_tries", s.fileTries);
    s.descriptorTries = SettingOr("subpackage_descriptor_tries", s.descriptorTries);
    return s;
}

CSubPackageManager* CSubPackageManager::getInstance() { return ManagerOnMainCamera(m_instance); }

bool CSubPackageManager::IsCanDownloadPackage() { return CHotfixManagerNew::isCanHotfix; }

// The installed version appears three times: as a folder, in the file name and at the end of the
// query. With version 12, index 2, platform 1 and market 3 the part after the base is
// "12/2/1/12_ver.txt?r=312".
std::string CSubPackageManager::DescriptorUrl(int32_t index) {
    const std::string v = std::to_string(InstalledVersion());
    return GlobalPath::SubPackageUrl() + v + "/" + std::to_string(index) + "/" +
           std::to_string(GlobalPath::platform_macro()) + "/" + v +
           "_ver.txt?r=" + std::to_string(ServerConfig::m_market) + v;
}

std::string CSubPackageManager::AssetFolder() const { return GlobalPath::PATH_ASSETBUNDLE(); }

void CSubPackageManager::BeginSubPackage(int32_t index, const ProgressFunction& fnProgress,
                                         const ErrorFunction& fnError) {
    // One download at a time: whatever ran before is dropped.
    StopAllTasks();
    // Each task carries the generation it was started with. Raising it here makes a task of the
    // previous download that still resumes leave at its next check, before it touches the counters
    // reset below.
    ++m_generation;
    m_RequestCount = 0;
    m_inFlight.clear();
    m_fileFailures.Clear();
    m_luaFnProgress = fnProgress;
    m_luaFnError = fnError;
    m_settings = Settings::Read();
    // Built after the settings are read, because the number of tries per file comes from them.
    m_fileFailures = RetryFailures{RetryPolicy{m_settings.fileTries, FILE_RETRY_SECONDS}};
    downTime = engine::Time::GetRealtimeSinceStartup();
    m_version = InstalledVersion();
    const std::string url = DescriptorUrl(index);
    engine::Log::Info(kTag + "BeginSubPackage Url: " + url);
    StartTask(DescriptorTask(url, m_generation));
}

engine::Task CSubPackageManager::DescriptorTask(std::string url, int32_t generation) {
    const RetryPolicy retry{m_settings.descriptorTries, DESCRIPTOR_RETRY_SECONDS};
    for (int32_t i = 0; i < retry.tries; ++i) {
        engine::Ref<engine::WebRequest> req = engine::WebRequest::Get(url);
        // A server that never answers is one failed try, not a wait for ever.
        req->SetTimeout(m_settings.requestTimeoutS);
        // Widened before multiplying, so a large number of seconds cannot overflow 32 bits as
        // milliseconds.
        req->SetConnectTimeoutMs(int64_t(m_settings.requestTimeoutS) * 1000);
        req->Send();
        co_await req;
        if (generation != m_generation) co_return;
        // A successful answer without a body counts as a failed try like any other, since there is
        // nothing to parse.
        if (req->IsSuccess() && !req->GetData().empty()) {
            CheckDescriptor(req->GetText());
            co_return;
        }
        std::string error = req->GetError();
        if (error.empty())
            error = req->IsSuccess() ? "empty answer" : "status " + std::to_string(req->GetResponseCode());
        DB::LogError(kTag + "请求分包参数失败 " + std::to_string(i) + "次 ：" + error);
        if (retry.MayRetry(i + 1)) co_await engine::RealSeconds{retry.WaitAfter(i + 1)};
        // The wait above may have outlived the download. Without this check an old task would send
        // another request, or report a failure to the callbacks of a newer download.
        if (generation != m_generation) co_return;
    }
    Fail(ERR_UNREACHABLE);
}

void CSubPackageManager::CheckDescriptor(const std::string& text) {
    DB::Log(kTag + "ReHttpSubPackageCheck.DataAsText: " + text);
    // The raw fields are kept beside the parsed descriptor because later steps read them: FileUrl
    // takes field 2 as the URL prefix and DownLoadFinish saves field 3 as the package id. Their
    // presence also marks a download as under way, which DownloadAsset tests.
    m_respArgs = SubPackageLists::Split(text, '|');
    SubPackageLists::DescriptorFault fault{};
    const auto descriptor = SubPackageLists::ParseDescriptor(text, &fault);
    if (!descriptor) {
        if (fault == SubPackageLists::DescriptorFault::number)
            engine::Log::Error(kTag + "descriptor field is not a number: " + text);
        Fail(ERR_DESCRIPTOR);
        return;
    }
    m_totalSize = descriptor->total;
    m_hasSize = m_hasSizeLast = 0;
    // Compared with the version read when the download began, so a package made for another
    // installed version is refused before any file is fetched.
    if (descriptor->version != m_version) {
        Fail(ERR_VERSION);
        return;
    }
    if (descriptor->macro != GlobalPath::platform_macro()) {
        Fail(ERR_PLATFORM);
        return;
    }
    m_notDownQueue.clear();
    m_hasDownQueue.clear();
    m_assetListTxtName = descriptor->listFileName;
    // The list is the only entry at first. ReadList replaces the queue with the listed names once
    // the list is stored.
    m_notDownQueue.push_back(m_assetListTxtName);
    std::error_code ec;
    const fs::path folder = AssetFolder();
    // An earlier list of the same name is removed, so that its names cannot be taken for this
    // package's while the new one is on its way.
    if (fs::is_directory(folder, ec))
        fs::remove(folder / m_assetListTxtName, ec);
    else
        fs::create_directories(folder, ec);
    DownloadAsset();
}

// Needs m_respArgs to be set. A prefix that already starts with "http" gives the whole address;
// otherwise the asset domain is put in front and the text is escaped anew from its raw parts, not
// escaped twice.
std::string CSubPackageManager::FileUrl(const std::string& name) const {
    const std::string query = "?r=" + std::to_string(ServerConfig::m_market) + std::to_string(InstalledVersion());
    const std::string& prefix = (*m_respArgs)[2];
    std::string url = Util::EscapeCharacter(prefix + name + query);
    if (url.rfind("http", 0) != 0) url = Util::EscapeCharacter(GlobalPath::assetFullDomain() + prefix + name + query);
    return url;
}

void CSubPackageManager::DownloadAsset() {
    if (!m_respArgs) return;
    // Paused: nothing new starts, but a download whose last file arrived
    // meanwhile still finishes.
    while (!m_isPause && m_RequestCount < MAX_REQUESTS && !m_notDownQueue.empty()) {
        const std::string name = m_notDownQueue.front();
        m_notDownQueue.pop_front();
        // A name already being fetched is dropped from the queue, so a list that repeats a name
        // does not fetch it twice at the same time.
        if (m_inFlight.count(name)) continue;
        std::error_code ec;
        // A file on disk counts as done, which lets an interrupted download go on where it
        // stopped. Its size is not added to m_hasSize, so the fraction covers only bytes stored in
        // this run. The list is exempt and is always fetched.
        if (name != m_assetListTxtName && fs::exists(fs::path(AssetFolder()) / name, ec)) {
            m_hasDownQueue.push_back(name);
            continue;
        }
        ++m_RequestCount;
        m_inFlight.insert(name);
        ++downloadRunCount;
        engine::Log::Info("@@@@@@downloadRunCount:" + std::to_string(downloadRunCount));
        StartTask(FetchTask(name, m_generation));
    }
    // Both conditions are needed: an empty queue alone may still have requests running, or files
    // waiting for their next try.
    if (m_notDownQueue.empty() && m_RequestCount == 0) DownLoadFinish();
}

engine::Task CSubPackageManager::FetchTask(std::string name, int32_t generation) {
    const std::string url = FileUrl(name);
    engine::Ref<engine::WebRequest> req = engine::WebRequest::Get(url);
    req->SetConnectTimeoutMs(int64_t(m_settings.stallTimeoutS) * 1000);
    req->Send();
    {
        // A large file may take long; one that stops moving is ended and
        // counts as a failed try.
        // A named awaiter: GCC 12 mishandles capturing temporaries in co_await.
        engine::WaitUntil moved{engine::WebRequest::DoneOrStalled(req, std::chrono::seconds(m_settings.stallTimeoutS))};
        if (!req->IsDone()) co_await moved;
    }
    // Must come before any use of the shared state: the counters and the in-flight set may belong
    // to a newer download by now.
    if (generation != m_generation) co_return;
    std::string error;
    if (!req->IsDone()) {
        error = "not done";
    } else if (!req->IsSuccess()) {
        error = req->GetError().empty() ? "status " + std::to_string(req->GetResponseCode()) : req->GetError();
    } else if (req->GetData().empty() && name != m_assetListTxtName) {
        // An empty list is a list without names; an empty file is no file.
        error = "empty answer";
    }
    if (error.empty()) {
        ++downloadCount;
        std::vector<uint8_t> bytes = req->GetData();
        // The bytes are held in their own vector, so the request is let go before the store, which
        // may wait for a long unpacking.
        req.reset();
        co_await StoreFile(name, std::move(bytes), generation);
        co_return;
    }
    req.reset();
    if (error == "not done")
        engine::Log::Error(kTag + "AsyncDownloadCoroutine is not done " + url);
    else
        engine::Log::Error(kTag + "AsyncDownloadCoroutine fail : " + error + "\n" + url);
    // Gives the seconds to wait before the next try, or no value when the file has used up its
    // tries, which ends the whole download.
    const std::optional<float> wait = m_fileFailures.Failed(name);
    if (!wait) {
        Fail(ERR_FILE);
        co_return;
    }
    // The file keeps its request slot and its in-flight mark during the wait. The count thus stays
    // above zero and DownloadAsset cannot take the download for finished in the meantime.
    co_await engine::RealSeconds{*wait};
    if (generation != m_generation) co_return;
    m_RequestCount = std::max(0, m_RequestCount - 1);
    LogFetchEnd();
    // Erased before the name is queued again, as DownloadAsset would otherwise drop it as already
    // in flight. At the front of the queue it is the next one tried.
    m_inFlight.erase(name);
    m_notDownQueue.push_front(name);
    DownloadAsset();
}

void CSubPackageManager::LogFetchEnd() const {
    engine::Log::Info("@@@@@@subpackage_mgr AsyncDownloadCoroutine m_RequestCount=" + std::to_string(m_RequestCount) +
                      " finish downloadRunCount" + std::to_string(downloadRunCount));
}

engine::Task CSubPackageManager::StoreFile(std::string name, std::vector<uint8_t> bytes, int32_t generation) {
    const fs::path path = fs::path(AssetFolder()) / name;
    const bool isList = name == m_assetListTxtName;
    std::error_code ec;
    std::string error;
    // A file that appeared on disk since the request was started is kept: it is neither written
    // nor counted again. The list is always replaced.
    const bool present = !isList && fs::exists(path, ec);
    if (!present && !WriteWhole(path, bytes, error)) {
        engine::Log::Error(kTag + "AsyncDownloadCoroutine exception : " + error + "\n" + FileUrl(name));
    } else if (!present) {
        // Bytes count once per file, when it is stored.
        if (!isList) m_hasSize += static_cast<int64_t>(bytes.size());
        const std::string p = path.string();
        if (p.size() > 4 && p.compare(p.size() - 4, 4, GlobalPath::Extension_Zip) == 0) {
            std::string bundle = p;
            for (size_t at; (at = bundle.find(GlobalPath::Extension_Zip)) != std::string::npos;)
                bundle.replace(at, GlobalPath::Extension_Zip.size(), GlobalPath::Extension_Asset);
            // Unpacked only when the bundle, named like the zip but with the asset extension, is
            // not there yet.
            if (!fs::exists(bundle, ec)) {
                const std::string folder = path.parent_path().string();
                auto progress = std::make_shared<ArchiveUnpacker::Progress>();
                // Captures copies of the paths and a shared progress object, so the job does not
                // depend on this coroutine's locals should the task be stopped first.
                BackgroundJob job([p, folder, progress] {
                    ArchiveUnpacker::Unpack(p, folder, *progress);  // logs its own failures
                });
                co_await job;
                if (generation != m_generation) co_return;
                if (!progress->Whole()) {
                    // Not installed: the zip goes, so that it does not count as
                    // present, and the download ends with the code.
                    fs::remove(path, ec);
                    engine::Log::Error(kTag + "unzip failed: " + name);
                    Fail(ERR_ARCHIVE);
                    co_return;
                }
            }
        }
    }
    // The slot is given back only after the unpacking, so the package id cannot be saved while an
    // archive is still being worked on.
    m_RequestCount = std::max(0, m_RequestCount - 1);
    LogFetchEnd();
    m_inFlight.erase(name);
    if (!error.empty()) {
        // A failed write uses up a try just as a failed request does, but the file goes back into
        // the queue without a wait.
        if (!m_fileFailures.Failed(name)) {
            Fail(ERR_FILE);
            co_return;
        }
        m_notDownQueue.push_front(name);
    } else if (isList) {
        CallProgress();
        ReadList();
        co_return;
    } else {
        m_hasDownQueue.push_back(name);
    }
    CallProgress();
    DownloadAsset();
}

// No value means that there is no list on disk, while an empty vector means a list without usable
// names. Refused names are logged here and also handed over when the caller asks for them; the
// accepted ones are returned either way.
std::optional<std::vector<std::string>> CSubPackageManager::ListedNames(std::vector<std::string>* refused) {
    const fs::path listPath = fs::path(AssetFolder()) / m_assetListTxtName;
    std::error_code ec;
    if (m_assetListTxtName.empty() || !fs::exists(listPath, ec)) return std::nullopt;
    const std::string text = ReadText(listPath);
    std::vector<std::string> refusedHere;
    std::vector<std::string> names = SubPackageLists::ParseList(text, m_assetListTxtName, &refusedHere);
    for (std::string& n : refusedHere) {
        engine::Log::Error(kTag + "refused list name: " + n);
        if (refused) refused->push_back(std::move(n));
    }
    return names;
}

void CSubPackageManager::ReadList() {
    std::vector<std::string> refused;
    const auto names = ListedNames(&refused);
    if (!refused.empty()) {
        // The package would lack these files: not installed.
        Fail(ERR_LIST_NAME);
        return;
    }
    // Without a list both iterators are value-initialised and compare equal, which makes an empty
    // range and so clears the queue.
    m_notDownQueue.assign(names ? names->begin() : std::vector<std::string>::const_iterator{},
                          names ? names->end() : std::vector<std::string>::const_iterator{});
    if (!names || names->empty()) {
        if (m_luaFnError) m_luaFnError(ERR_EMPTY_LIST);
    }
    DownloadAsset();
}

void CSubPackageManager::CallProgress(bool final) {
    float progress = 0;
    if (m_totalSize > 0) {
        // With 50 of 200 bytes stored this gives 0.25. The division is done in double, since a
        // float cannot hold large byte counts exactly.
        progress = static_cast<float>(static_cast<double>(m_hasSize) / static_cast<double>(m_totalSize));
        // 1 tells the scripts the package is installed, so only the final
        // report, after the index is saved, carries it.
        if (final && m_notDownQueue.empty() && !m_hasDownQueue.empty()) progress = 1;
        progress = std::clamp(progress, 0.0f, final ? 1.0f : NOT_FINAL_CAP);
    }
    const int64_t now = Util::getMs();
    int32_t speed = 0;
    // The first report after Forget has no earlier time to measure from, so its speed is 0 and it
    // only sets the starting point.
    if (m_lastUpdateTime != 0) {
        const int64_t frameMs = static_cast<int64_t>(std::nearbyint(engine::Time::GetUnscaledDeltaTime() * 1000.0));
        // At least one frame and never 0, so two files stored in the same frame do not give an
        // absurd speed. For example, 16000 bytes reported 0 ms after the last report in a 16 ms
        // frame count as about 1000000 bytes per second.
        const int64_t elapsed = std::max<int64_t>({now - m_lastUpdateTime, frameMs, 1});
        downLoadSpeedIndex = (downLoadSpeedIndex + 1) % SPEED_SAMPLES;
        downloadSpeedArr[downLoadSpeedIndex] = static_cast<int32_t>(static_cast<double>(m_hasSize - m_hasSizeLast) /
                                                                    (static_cast<double>(elapsed) / 1000.0));
        // Summed in 64 bits, as several 32-bit speeds together can exceed the 32-bit range. The
        // reported speed is the mean over the ring of samples, which evens out jumps between small
        // and large files.
        int64_t sum = 0;
        for (int32_t s : downloadSpeedArr) sum += s;
        speed = static_cast<int32_t>(sum / SPEED_SAMPLES);
    }
    m_hasSizeLast = m_hasSize;
    m_lastUpdateTime = now;
    // Tested only after the sample is taken: files that arrive during a pause are still measured,
    // and the first report after it does not count their bytes as one burst.
    if (m_isPause) return;
    if (m_luaFnProgress) m_luaFnProgress(progress, speed);
}

void CSubPackageManager::DownLoadFinish() {
    const fs::path listPath = fs::path(AssetFolder()) / m_assetListTxtName;
    const auto names = ListedNames();
    if (!names) {
        engine::Log::Info("@@@@@subpackage_mg checkFinish 找不到资源清单 ：" + listPath.string());
        DB::Log(kTag + "DownLoadFinish return 1");
        return;
    }
    std::error_code ec;
    // The disk decides, not the queues: a listed file that has gone missing is queued again and
    // the download continues instead of finishing.
    for (const std::string& n : *names) {
        if (!fs::exists(fs::path(AssetFolder()) / n, ec) && !m_inFlight.count(n)) m_notDownQueue.push_back(n);
    }
    if (!m_notDownQueue.empty() || m_RequestCount > 0) {
        DownloadAsset();
        return;
    }
    // Resuming from a pause can lead here with no download under way, when an old list is still on
    // disk. There is then no package id to save.
    if (!m_respArgs) {
        DB::Log(kTag + "DownLoadFinish return 2");
        return;
    }
    const std::string id = (*m_respArgs)[3];
    DB::Log(kTag + "DownLoadFinish package id: " + id);
    // Saved before the final report, so a script that is told 1 already finds the package
    // recorded.
    GameData::getInstance()->Save(GameData::key_subpackageIndex, id);
    CallProgress(/*final*/ true);
    engine::Log::Info(kTag + "DownLoadFinish 第" + id + "个分包下载时间：" +
                      std::to_string(engine::Time::GetRealtimeSinceStartup() - downTime) +
                      " downloadCount=" + std::to_string(downloadCount));
    Forget();
}

// Ends the download, so callers return straight after it. The callback is copied first because
// Forget clears it, and called last, when the state is already reset, so that it may begin a new
// download.
void CSubPackageManager::Fail(int32_t code) {
    if (code != ERR_EMPTY_LIST) DB::LogError(kTag + "SubPackage Request Fail: " + std::to_string(code));
    ErrorFunction fn = m_luaFnError;
    Forget();
    ++m_generation;  // results still on their way are dropped
    m_RequestCount = 0;
    m_inFlight.clear();
    StopAllTasks();
    if (fn) fn(code);
}

// Leaves the request count, the in-flight set and the generation alone: DownLoadFinish comes here
// only when no request is running, and Fail resets them itself.
void CSubPackageManager::Forget() {
    m_luaFnProgress = nullptr;
    m_luaFnError = nullptr;
    m_respArgs.reset();
    m_notDownQueue.clear();
    m_hasDownQueue.clear();
    m_fileFailures.Clear();
    // Makes the next download start its speed measurement afresh instead of across the gap between
    // the two.
    m_lastUpdateTime = 0;
}

void CSubPackageManager::Pause(bool pause) {
    DB::Log(kTag + "Pause: " + (pause ? "True" : "False"));
    m_isPause = pause;
    // Pausing stops new requests but not the running ones, so on resuming the last file may
    // already be stored. The finish check is then made directly; otherwise the queue is taken up
    // again.
    if (!pause) {
        if (m_notDownQueue.empty() && m_RequestCount == 0)
            DownLoadFinish();
        else
            DownloadAsset();
    }
}
