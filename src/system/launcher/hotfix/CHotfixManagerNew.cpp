/*
 * Runs the hot update as a chain of main-thread tasks: a first-package pass when a version is
 * saved for it, then permission, version check, size gate, lists, downloads and one switch into
 * place. A download pass compares the listed files with the disk, puts what is missing into a
 * stage and moves the whole stage in at the end, so an aborted pass leaves the files in use alone.
 * Hashing, writing and unpacking run on workers, while counters, queue and callbacks stay on the
 * main thread. m_ended marks the run's single end, and tasks test it after their waits.
 */
#include "system/launcher/hotfix/CHotfixManagerNew.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "system/archive/UnzipCallback_Zip.h"
#include "system/archive/UtilityZip.h"
#include "system/archive/ZipSupport.h"
#include "system/core/log/DB.h"
#include "system/core/report/CSendPoint.h"
#include "system/core/scene/ManagerHost.h"
#include "system/core/settings/CertificateCheck.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/util/BackgroundJob.h"
#include "system/core/util/RetryPolicy.h"
#include "system/core/util/Util.h"
#include "system/core/util/UtilObject.h"
#include "system/launcher/hotfix/HotfixServices.h"
#include "system/launcher/hotfix/HotfixStage.h"
#include "system/launcher/screens/CLoginManager.h"

namespace fs = std::filesystem;

engine::Ref<CHotfixManagerNew> CHotfixManagerNew::m_instance;
bool CHotfixManagerNew::isCanHotfix = true;

namespace {

// Both wait after every failure, the last one included.
constexpr RetryPolicy kApplyRetry{10, 5};
constexpr RetryPolicy kCheckRetry{10, 5};
// Lists and files: one second more after each failure.
RetryPolicy FileRetry(const hotfix::Settings& settings) { return RetryPolicy{settings.fileTries, 0, 1}; }
constexpr int kRoutines = 10;
constexpr const char* kListFailText = "热更清单下载失败\n请检查网络，重新启动游戏";
constexpr const char* kNoListText = "检测不到热更资源\n请检查网络，重新启动游戏";
constexpr const char* kQuitButton = "退出游戏";
// Added to the staged path, so the temporary file lies in the same folder as its target and a
// rename can put it in place in one step.
constexpr const char* kTempSuffix = ".hotfix";

int32_t LocalInt(const std::string& key) { return UtilObject::ToInt32(GameData::getInstance()->GetLocalValue(key)); }

std::string JsonText(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Integers are tested before numbers in general, because is_number also holds for them and would
// turn 5 into a double. Null, arrays and objects become their JSON text.
script::Value JsonValue(const nlohmann::json& v) {
    if (v.is_string()) return script::Value(v.get<std::string>());
    if (v.is_boolean()) return script::Value(v.get<bool>());
    if (v.is_number_integer()) return script::Value(v.get<int64_t>());
    if (v.is_number()) return script::Value(v.get<double>());
    return script::Value(v.dump());
}

// Shortest general decimal form: 25.5, 100.
std::string SizeText(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

bool IsWebAddress(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return (lower.rfind("http://", 0) == 0 && url.size() > 7) || (lower.rfind("https://", 0) == 0 && url.size() > 8);
}

bool EndsWithZip(const std::string& path) {
    const std::string& ext = GlobalPath::Extension_Zip;
    // The length test comes first, because the subtraction would wrap around for a path shorter
    // than the extension. The match is case-sensitive.
    return path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0;
}

std::string FolderOf(HotfixResource r) {
    return r == HotfixResource::lua ? GlobalPath::PATH_LUA() : GlobalPath::PATH_ASSETBUNDLE();
}

// Files listed this large are streamed to disk rather than held in memory.
constexpr int64_t kStreamBytes = 8 * 1024 * 1024;
// The listed size decides, not the real one: a file of exactly 8 MiB is streamed, and one listed
// without a size is kept in memory.
bool Streamed(const HotfixFile& file) { return file.size >= kStreamBytes; }

void StartWriteBack(int fd) {
#ifdef __linux__
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
#endif
}

// Puts a verified file into the stage: the bytes (body) or the streamed
// download (temp). Without a flush of its own: the switch flushes the whole
// stage once before it counts, and a staged file torn by a crash fails its
// MD5 at the next comparison and is fetched again.
bool StoreStaged(const std::string& temp, const std::string& staged, const std::vector<uint8_t>* body,
                 std::string& error) {
    if (body) {
        std::error_code ec;
        fs::create_directories(fs::path(staged).parent_path(), ec);
        std::FILE* out = std::fopen(temp.c_str(), "wb");
        bool ok = out != nullptr;
        if (ok && !body->empty()) ok = std::fwrite(body->data(), 1, body->size(), out) == body->size();
        // The disk starts on the bytes now (without waiting for them), so the
        // switch's flush of the whole stage finds little left to write.
        if (ok && std::fflush(out) == 0) StartWriteBack(::fileno(out));
        if (out && std::fclose(out) != 0) ok = false;
        if (!ok) {
            error = "cannot write " + temp + ": " + std::strerror(errno);
            return false;
        }
    }
    // The rename replaces the staged path in one step, so no reader finds a half-written file
    // under that name.
    if (std::rename(temp.c_str(), staged.c_str()) != 0) {
        error = "cannot store " + staged + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool HasMd5(const std::string& path, const std::string& md5) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && hotfix::Md5Equal(Util::ComputeMD5(path), md5);
}

// Which of the files must still be fetched (or, zips stored already,
// unpacked): hashed on a few threads, as a pass may check thousands of files.
// A file staged by an earlier, unfinished run of this content counts as
// fetched; one in place with its MD5 needs nothing.
std::vector<HotfixFile> StillToDo(std::vector<HotfixFile> files) {
    // One char per file, not vector<bool>, whose packed bits would make threads writing
    // neighbouring entries race.
    std::vector<char> keep(files.size(), 1);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // fetch_add gives each index to one thread, so files[i] and keep[i] need no lock. An index
        // past the end stops that thread.
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            HotfixFile& f = files[i];
            std::error_code ec;
            fs::remove(f.savePath + kTempSuffix, ec);                // left by builds that wrote in place
            fs::remove(f.savePath + kTempSuffix + ".download", ec);  // the name older builds used
            // Without an MD5 nothing can be compared, so the file stays on the list and is fetched
            // again.
            if (hotfix::IsNoMd5(f.md5)) continue;
            const std::string staged = HotfixStage::PathOf(f.savePath);
            const bool zip = EndsWithZip(f.savePath);
            // The staged copy is looked at before the one in place: it already has the wanted
            // content and only waits for the switch.
            if (HasMd5(staged, f.md5)) {
                // A zip still staged was not fully unpacked: unpack it again.
                if (zip)
                    f.storedBefore = true;
                else
                    keep[i] = 0;
                continue;
            }
            if (!HasMd5(f.savePath, f.md5)) continue;
            if (!zip) {
                keep[i] = 0;
                continue;
            }
            // A zip in place that an earlier run could not unpack: unpacked
            // again, in the stage like everything this pass changes.
            fs::create_directories(fs::path(staged).parent_path(), ec);
            // If the copy fails, storedBefore stays false and the zip is downloaded like a missing
            // file.
            if (fs::copy_file(f.savePath, staged, fs::copy_options::overwrite_existing, ec)) f.storedBefore = true;
        }
    };
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    // Counting starts at 1 because this thread works too: with 4 cores and 100 files 3 threads are
    // added, with 2 files just 1.
    for (unsigned t = 1; t < n && t < files.size(); ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    std::vector<HotfixFile> out;
    for (size_t i = 0; i < files.size(); ++i)
        if (keep[i]) out.push_back(std::move(files[i]));
    return out;
}

// Unpacks into the zip's own folder, which lies in the stage, and deletes the zip only on success.
// A zip left there tells StillToDo later that its unpacking did not finish. If the callback is not
// run, the result stays false.
bool Unzip(const std::string& zipPath, const std::string& password) {
    UtilityZip::UnzipCallback_Zip callback(zipPath);
    bool unpacked = false;
    callback.onFinished = [&unpacked](bool result, const std::string& path) {
        unpacked = result;
        std::error_code ec;
        if (result) fs::remove(path, ec);
    };
    UtilityZip::UnzipFile(zipPath, fs::path(zipPath).parent_path().string(), password, &callback);
    return unpacked;
}

}  // namespace

void CHotfixManagerNew::ResetForTests() {
    m_instance.reset();
    isCanHotfix = true;
}

CHotfixManagerNew* CHotfixManagerNew::getInstance() { return ManagerOnMainCamera(m_instance, true); }

// Keeps the callbacks for the run's end and reads the settings once, so the stages work with the
// same limits. The first-package task is started in each case and moves on to RealHotfix itself
// when it has nothing to do.
void CHotfixManagerNew::BeginHotfix(const EVENT_ELEMENT_HOTFIX_PROGRESS& onProgress,
                                    const EVENT_ELEMENT_HOTFIX_ERROR& onError) {
    m_onProgress = onProgress;
    m_onError = onError;
    DB::Log("开始热更请求");
    // A switch a killed run began is finished before anything is compared.
    HotfixStage::Recover();
    m_settings = hotfix::Settings::Read();
    SetEnabled(true);
    StartTask(HoftFixSpecifiedVersion());
}

// Entry to the main pass, reached when the first-package pass has nothing to do, fails or
// finishes. Clearing m_downloadSpecifiedVersion sends FinishPass and PassFailed down their
// main-pass branches, and m_realHotfixing keeps a second call from starting the chain twice.
void CHotfixManagerNew::RealHotfix() {
    m_downloadSpecifiedVersion = false;
    if (m_realHotfixing) return;
    m_realHotfixing = true;
    StartTask(BeginHotfixRunner());
}

void CHotfixManagerNew::QuitGame(const engine::Ref<engine::GameObject>& clicked) {
    (void)clicked;
    engine::Application::Quit();
}

void CHotfixManagerNew::Pause(bool flag) { (void)flag; }

void CHotfixManagerNew::OnDestroy() {
    for (const engine::Ref<engine::WebRequest>& r : m_inFlight)
        if (r) r->Abort();
    m_inFlight.clear();
}

// Limits are set before Send, and maxBytes of 0 sets no body limit. The request stays in
// m_inFlight until its caller erases it after the wait, so OnDestroy and PassFailed can abort it
// meanwhile.
engine::Ref<engine::WebRequest> CHotfixManagerNew::NewRequest(const std::string& url, int timeoutS, bool certCheck,
                                                              size_t maxBytes) {
    engine::Ref<engine::WebRequest> req = engine::WebRequest::Get(url);
    req->SetTimeout(timeoutS);
    if (maxBytes > 0) req->SetMaxBodyBytes(maxBytes);
    req->SetConnectTimeoutMs(int64_t(timeoutS) * 1000);
    // Only the permission request carries the system's own check: a request
    // with it never shares a connection, and the lists and files (thousands
    // of them) are validated by the TLS stack as every request is.
    if (certCheck) CertificateCheck::Attach(*req);
    req->Send();
    m_inFlight.push_back(req);
    return req;
}

// ---- the run's one end ----

void CHotfixManagerNew::EndWithProgress(float progress, float speed, int64_t has, int64_t total) {
    // The first end wins; a later one, of either kind, is dropped, so the caller gets at most one
    // final report.
    if (m_ended) return;
    m_ended = true;
    OnDestroy();
    // The callback is copied before Destroy and called last, since it may start anything,
    // including a new run, and nothing here touches members after it.
    EVENT_ELEMENT_HOTFIX_PROGRESS report = m_onProgress;
    engine::GameObject::Destroy(this);
    if (report) report(progress, speed, has, total);
}

void CHotfixManagerNew::EndWithError(HotfixError error) {
    if (m_ended) return;
    m_ended = true;
    OnDestroy();
    EVENT_ELEMENT_HOTFIX_ERROR report = m_onError;
    engine::GameObject::Destroy(this);
    if (report) report(error);
}

// The click handler captures nothing, so it still works after EndWithError, which the callers run
// right after this, has destroyed the component.
void CHotfixManagerNew::ShowQuitAlert(const std::string& text) {
    CLoginManager::getInstance()->ShowAlertUI(
        text, kQuitButton, [](engine::Ref<engine::GameObject>) { QuitGame(); }, nullptr);
}

// ---- stage 1: the first-package pass ----

engine::Task CHotfixManagerNew::HoftFixSpecifiedVersion() {
    // 0 means that no first-package version is waiting; FinishPass saves this value together with
    // the switched files.
    const int32_t version = LocalInt(GameData::key_hotfix_version);
    if (version == 0) {
        RealHotfix();
        co_return;
    }
    m_downloadSpecifiedVersion = true;
    // Shared between this task and FetchLists as the place for the result: an empty optional is a
    // failed fetch, an empty table a fetch without entries.
    auto lists = std::make_shared<std::optional<hotfix::FileTable>>();
    std::vector<int32_t> versions(1, version);
    co_await FetchLists(GlobalPath::FirstPackageHotfixUrlDownload(), std::move(versions), false, lists);
    if (m_ended) co_return;
    // A list error or no entry: "hotfixVersion" stays for the next start.
    if (!*lists || (*lists)->empty()) {
        RealHotfix();
        co_return;
    }
    for (const std::string& name : (*lists)->refused())
        DB::LogError("@@@@@hotfix_mgr =============== refused file name : " + name);
    if (!(*lists)->refused().empty()) {
        RealHotfix();
        co_return;
    }
    auto remaining = std::make_shared<std::vector<HotfixFile>>();
    co_await Compare((*lists)->Files(), remaining);
    if (m_ended) co_return;
    if (remaining->empty()) {
        // What an earlier run staged still switches in.
        co_await FinishPass();
        co_return;
    }
    StartDownloads(std::move(*remaining));
}

// ---- stage 2: permission ----

engine::Task CHotfixManagerNew::BeginHotfixRunner() {
    // Only a missing answer leads to another try. An answer that cannot be decoded, or one that
    // refuses, ends the run at once.
    for (int i = 0; i < kApplyRetry.tries; ++i) {
        const std::string url = GlobalPath::ApplyHotfixUrl();
        DB::Log("热更申请许可请求:" + url);
        engine::Ref<engine::WebRequest> req = NewRequest(url, m_settings.requestTimeoutS, /*certCheck*/ true);
        co_await req;
        if (m_ended) co_return;
        std::erase(m_inFlight, req);
        // An HTTP error status with a body is an answer.
        const bool answered = (req->IsSuccess() || req->IsHttpError()) && !req->GetData().empty();
        if (!answered) {
            DB::LogError("@@@@@热更申请许可失败 " + std::to_string(i) + "次 ：" +
                         std::to_string(req->GetResponseCode()) + " : " + req->GetError());
            co_await engine::RealSeconds{kApplyRetry.WaitAfter(i + 1)};
            if (m_ended) co_return;
            continue;
        }
        const std::string body = req->GetText();
        DB::Log("@@@@@热更申请许可成功 ：" + body);
        std::optional<nlohmann::json> table;
        try {
            table = Util::Decode(body);
        } catch (const std::exception& e) {
            DB::LogError(std::string("ReCheckAudit decode failed: ") + e.what());
            table.reset();
        }
        if (!table || !table->contains("res")) {
            EndWithError(HotfixError::ApplyResultDecodeError);
            co_return;
        }
        const nlohmann::json& res = (*table)["res"];
        DB::Log("ReCheckAudit.DataAsText: " + JsonText(res));
        // 0 permits the update; another value ends the run as if there were nothing to download.
        isCanHotfix = UtilObject::ToInt32(JsonValue(res)) == 0;
        if (table->contains("cdn_host")) {
            GlobalPath::cdnUrlProvided = JsonText((*table)["cdn_host"]);
            DB::Log("ReCheckAudit cdnHost: " + GlobalPath::cdnUrlProvided);
        } else {
            DB::LogError("ReCheckAudit cdnHost not found");
        }
        if (!isCanHotfix) {
            EndWithProgress(1, 0, 1, 1);
            co_return;
        }
        co_await RequestHotfixCheck();
        co_return;
    }
    EndWithError(HotfixError::ApplyError);
}

// ---- stage 3: version check ----

engine::Task CHotfixManagerNew::RequestHotfixCheck() {
    const int32_t channel = GlobalPath::external_test() ? 3 : HotfixServices::Get().GetChannelNumber();
    const std::string url = GlobalPath::HotfixUrl() + "&channelid=" + std::to_string(channel) +
                            "&lastsvn=" + std::to_string(LocalInt(GameData::key_miniVersion)) +
                            "&flag=1?r=" + std::to_string(Util::getMs());
    DB::Log("BeginHotfix Path: " + url);
    CSendPoint::SendPointData(CSendPoint::CHECK_HOTFIX);
    std::string answer;
    for (int i = 0; i < kCheckRetry.tries; ++i) {
        engine::Ref<engine::WebRequest> req = NewRequest(url, m_settings.requestTimeoutS);
        co_await req;
        if (m_ended) co_return;
        std::erase(m_inFlight, req);
        if (req->IsSuccess() && !req->GetData().empty()) {
            answer = req->GetText();
            break;
        }
        DB::LogError("@@@@@subpackage_mgr =============== 热更参数获取失败 " + std::to_string(i) + "次 ：" +
                     (req->GetError().empty() ? std::string("empty answer") : req->GetError()));
        co_await engine::RealSeconds{kCheckRetry.WaitAfter(i + 1)};
        if (m_ended) co_return;
    }
    ReHttpHotfixCheck(answer);
}

// ---- stage 4: the answer ----

void CHotfixManagerNew::ReHttpHotfixCheck(const std::string& answer) {
    if (answer.empty()) {
        EndWithError(HotfixError::HotfixDataError);
        return;
    }
    DB::Log("ReHttpHotfixCheck.DataAsText: " + answer);
    std::optional<HotfixData> data = HotfixData::Parse(answer);
    if (!data) {
        DB::LogError("ReHttpHotfixCheck: the answer has fewer than six fields");
        EndWithError(HotfixError::HotfixDataError);
        return;
    }
    // Kept as a member because the size gate, the list fetch and the final miniVersion read it in
    // later tasks.
    hotfixData = *data;
    if (hotfixData.flag == static_cast<int32_t>(HotfixFlag::No)) {
        EndWithProgress(1, 0, 1, 1);
        return;
    }
    // An installed big version of 3 takes the resource update when the answer says 3 or less; an
    // answer of 4 needs a new application first.
    if (LocalInt(GameData::key_bigVersion) >= hotfixData.bigVer) {
        DownLoadHotfixZip();
        return;
    }
    // Only a web page is opened, never another kind of address.
    if (!IsWebAddress(hotfixData.newUrl)) {
        // Copied first, because EndWithError destroys the component that holds hotfixData and the
        // log line comes after it.
        const std::string url = hotfixData.newUrl;
        EndWithError(HotfixError::HotfixBigUrlError);
        DB::LogError("Have big version but the url is null or not http: " + url);
        return;
    }
    if (hotfixData.type != static_cast<int32_t>(HotfixType::Selectable) &&
        hotfixData.type != static_cast<int32_t>(HotfixType::Force)) {
        EndWithProgress(1, 0, 1, 1);
        return;
    }
    // The alert can be clicked long after this method returned, so the handlers hold a reference
    // and test it and m_ended before they act.
    engine::Ref<CHotfixManagerNew> self(this);
    CLoginManager::ClickCallback onDownloadApp = [self](engine::Ref<engine::GameObject>) {
        if (!self || self->m_ended) return;
        self->m_ended = true;  // the run ends with the application
        HotfixServices::Get().OpenURL(self->hotfixData.newUrl);
        QuitGame();
    };
    CLoginManager::ClickCallback onCancel = nullptr;
    // A selectable update gets a Cancel handler that goes on with the resource update under the
    // installed application; a forced one has none.
    if (hotfixData.type == static_cast<int32_t>(HotfixType::Selectable)) {
        onCancel = [self](engine::Ref<engine::GameObject>) {
            if (self && !self->m_ended) self->DownLoadHotfixZip();
        };
    }
    CLoginManager::getInstance()->ShowAlertUI("有新版本啦！\n更多的玩法和内容等着你哦！", "前往下载", onDownloadApp,
                                              onCancel);
}

// ---- stage 5: the size gate ----

void CHotfixManagerNew::DownLoadHotfixZip() {
    // Without a last version there is nothing to save as miniVersion, so this is an error, while a
    // size of 0 or no versions means there is nothing to download.
    if (hotfixData.miniVerLast == 0) {
        EndWithError(HotfixError::HotfixDataError);
        return;
    }
    if (hotfixData.totalSize == 0 || hotfixData.miniVerList.empty()) {
        EndWithProgress(1, 0, 1, 1);
        return;
    }
    const HotfixUnit unit = hotfixData.totalSizeUnit;
    // Outside the editor, Windows packages, Wi-Fi and small updates start without asking. On
    // another network 20 MB still starts at once, while 20.5 MB or a unit other than B, KB and MB
    // asks first.
    const bool atOnce = !engine::Application::IsEditor() &&
                        ((engine::Application::GetPlatform() == engine::RuntimePlatform::WindowsPlayer &&
                          GlobalPath::package_type() == GlobalPath::WIN) ||
                         HotfixServices::Get().GetNetworkType() == "WIFI" || unit == HotfixUnit::B ||
                         unit == HotfixUnit::KB || (unit == HotfixUnit::MB && hotfixData.totalSize <= 20.0f));
    if (atOnce) {
        OnDownLoadHotfixZip();
        return;
    }
    engine::Ref<CHotfixManagerNew> self(this);
    CLoginManager::getInstance()->ShowAlertUI(
        "检查到有[00FF00]" + SizeText(hotfixData.totalSize) + " " + HotfixUnitName(unit) +
            "[-]可更新资源包\n请点击更新",
        "更新",
        [self](engine::Ref<engine::GameObject>) {
            if (self && !self->m_ended) self->OnDownLoadHotfixZip();
        },
        nullptr);
}

// ---- stage 6: lists and downloads ----

void CHotfixManagerNew::OnDownLoadHotfixZip() {
    CSendPoint::SendPointData(CSendPoint::CHECK_HOTFIX_START);
    StartTask(DownloadAssets());
}

engine::Task CHotfixManagerNew::DownloadAssets() {
    auto lists = std::make_shared<std::optional<hotfix::FileTable>>();
    co_await FetchLists(GlobalPath::HotfixUrlDownload(), hotfixData.miniVerList, true, lists);
    if (m_ended) co_return;
    if (!*lists) {
        ShowQuitAlert(kListFailText);
        EndWithError(HotfixError::HotfixDataError);
        co_return;
    }
    if ((*lists)->empty()) {
        ShowQuitAlert(kNoListText);
        EndWithError(HotfixError::HotfixDataError);
        co_return;
    }
    if (!(*lists)->refused().empty()) {
        for (const std::string& name : (*lists)->refused())
            DB::LogError("@@@@@hotfix_mgr =============== refused file name : " + name);
        ShowQuitAlert(kListFailText);
        EndWithError(HotfixError::HotfixDataError);
        co_return;
    }
    auto remaining = std::make_shared<std::vector<HotfixFile>>();
    co_await Compare((*lists)->Files(), remaining);
    if (m_ended) co_return;
    if (remaining->empty()) {
        // The counters may still hold the first-package pass. Set to zero, they make the final
        // CallProgress report (1, 0, 1, 1) instead of old sizes.
        m_allFiles.clear();
        m_notDownQueue.clear();
        m_hasDownCount = 0;
        m_totalSize = m_hasSize = m_hasSizeLast = 0;
        co_await FinishPass();
        co_return;
    }
    StartDownloads(std::move(*remaining));
}

// Fetches two lists per version, in the order given, one after another: versions 7 and 8 make four
// requests. The result is all or nothing: a list that fails, is too long or has too many lines
// empties out and ends the task, and out gets the table only after the last list.
engine::Task CHotfixManagerNew::FetchLists(std::string base, std::vector<int32_t> versions, bool mainPass,
                                           std::shared_ptr<std::optional<hotfix::FileTable>> out) {
    hotfix::FileTable table;
    for (int32_t version : versions) {
        const std::string folder = base + std::to_string(version) + "/";
        for (HotfixResource resource : {HotfixResource::assets, HotfixResource::lua}) {
            const std::string url = Util::EscapeCharacter(folder + HotfixResourceName(resource) + "/_FileList.txt");
            if (mainPass) DB::Log("DownloadAssets.url: " + url);
            engine::Ref<engine::WebRequest> got;
            const RetryPolicy retry = FileRetry(m_settings);
            for (int t = 0; t < retry.tries; ++t) {
                if (t > 0) co_await engine::RealSeconds{retry.WaitAfter(t)};
                if (m_ended) co_return;
                engine::Ref<engine::WebRequest> req =
                    NewRequest(url, m_settings.requestTimeoutS, false, static_cast<size_t>(m_settings.listMaxBytes));
                co_await req;
                if (m_ended) co_return;
                std::erase(m_inFlight, req);
                if (req->IsSuccess()) {
                    got = req;
                    break;
                }
                // Only a list in memory fails this way: it is past its bound,
                // and another try would fetch the same.
                if (req->GetResult() == engine::WebRequestResult::DataProcessingError) {
                    DB::LogError("@@@@@hotfix_mgr =============== list longer than " +
                                 std::to_string(m_settings.listMaxBytes) + " bytes (hotfix_list_max_bytes) : " + url);
                    out->reset();
                    co_return;
                }
                DB::LogError("@@@@@hotfix_mgr =============== list request failed (" + std::to_string(t + 1) + "/" +
                             std::to_string(m_settings.fileTries) + ") : " + req->GetError() + "\n" + url);
            }
            if (!got) {
                if (mainPass) DB::LogError("@@@@@subpackage_mgr =============== 热更文件清单下载失败 ：" + url);
                out->reset();
                co_return;
            }
            const std::vector<uint8_t>& bytes = got->GetData();
            const std::string_view body(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            std::optional<std::vector<hotfix::ListLine>> lines =
                hotfix::ParseList(body, static_cast<size_t>(m_settings.listMaxLines));
            got.reset();  // the body is no longer needed
            if (!lines) {
                DB::LogError("@@@@@hotfix_mgr =============== list of more than " +
                             std::to_string(m_settings.listMaxLines) + " lines (hotfix_list_max_lines) : " + url);
                out->reset();
                co_return;
            }
            table.Add(resource, folder, FolderOf(resource), *lines);
        }
    }
    *out = std::move(table);
}

engine::Task CHotfixManagerNew::Compare(std::vector<HotfixFile> files, std::shared_ptr<std::vector<HotfixFile>> out) {
    // The paths belong to one pass; any left from an earlier pass would be handed to this pass's
    // switch for removal.
    m_removeOnCommit.clear();
    // Declared before the job, so it is destroyed after it: the worker writes here through a
    // reference, and the job's destructor waits for the worker.
    std::vector<HotfixFile> remaining;
    // Files only, and thousands of them: all on the worker.
    BackgroundJob job([&remaining, files = std::move(files)]() mutable {
        std::vector<std::string> paths;
        paths.reserve(files.size());
        for (const HotfixFile& f : files) paths.push_back(f.savePath);
        HotfixStage::Keep(paths);
        remaining = StillToDo(std::move(files));
    });
    co_await job;
    try {
        job.Get();
    } catch (const std::exception& e) {
        PassFailed(std::string("comparing the local files failed: ") + e.what());
        co_return;
    }
    *out = std::move(remaining);
}

// Resets the counters for one pass and starts the routines that share its queue. m_allFiles keeps
// the full count for CountStored, while the queue shrinks and gets failed files back.
void CHotfixManagerNew::StartDownloads(std::vector<HotfixFile> files) {
    m_allFiles = std::move(files);
    m_notDownQueue.assign(m_allFiles.begin(), m_allFiles.end());
    m_hasDownCount = 0;
    m_totalSize = 0;
    for (const HotfixFile& f : m_allFiles) m_totalSize += f.size;
    m_hasSize = m_hasSizeLast = 0;
    m_passFinished = false;
    // m_passFinished is false again by now, so a routine of the earlier pass that wakes late would
    // go on; the serial tells it that its pass is over.
    const uint64_t serial = ++m_passSerial;
    CallProgress();
    for (int i = 0; i < kRoutines; ++i) StartTask(AsyncDownloadCoroutine(serial));
}

void CHotfixManagerNew::reEnqueue(HotfixFile file) { m_notDownQueue.push_front(std::move(file)); }

// One of the routines that empty the shared queue. Each turn takes a file, sends its request,
// settles the write left from the turn before, then waits for the transfer, stages the file and
// unpacks it if it is a zip. A zip stored already skips the transfer. Failures gather in one text,
// and at the end of the turn the file is either counted or put back for another try.
engine::Task CHotfixManagerNew::AsyncDownloadCoroutine(uint64_t serial) {
    // Tested after each wait, because another task may have ended the run or the pass meanwhile,
    // and its queue and counters then no longer belong to this routine.
    auto live = [this, serial] { return !m_ended && !m_passFinished && serial == m_passSerial; };
    bool first = true;
    // The previous file's staging write, still on its worker while this
    // routine fetches the next file; settled after the next frame's wait.
    std::optional<StagingWrite> pending;
    while (live()) {
        std::optional<HotfixFile> next;
        engine::Ref<engine::WebRequest> req;
        if (!m_notDownQueue.empty()) {
            next = std::move(m_notDownQueue.front());
            m_notDownQueue.pop_front();
            // The request goes out before the one-frame wait after the
            // previous file, so that wait and the transfer overlap: a file
            // costs a routine one frame, not three.
            if (!next->storedBefore) req = SendFileRequest(*next);
        } else if (!pending) {
            // Nothing to take and nothing to settle. A file that another routine puts back later
            // is picked up by that routine itself, which loops on.
            co_return;
        }
        if (!first && next) {
            co_await engine::NextFrame{};
            if (!live()) co_return;
        }
        first = false;
        if (pending) {
            if (!pending->job->IsDone()) {
                co_await *pending->job;
                if (!live()) co_return;
            }
            StagingWrite done = std::move(*pending);
            pending.reset();
            // Settling may fail while the request for next is already under way; that transfer
            // goes on during the retry wait, and the failed file returns to the queue.
            if (!Settle(done)) {
                const float wait = RetryWait(done.file);
                if (wait < 0) co_return;
                co_await engine::RealSeconds{wait};
                if (!live()) co_return;
                reEnqueue(std::move(done.file));
            } else if (CountStored(done.received)) {
                co_return;
            }
        }
        // Only the old write was settled in this turn. The queue is looked at again, as the failed
        // file may be back in it.
        if (!next) continue;
        HotfixFile file = std::move(*next);
        std::string failure;
        // A zip that needs no transfer counts with its listed size, which m_totalSize includes as
        // well.
        int64_t received = file.size;
        // Inline rather than a child task: a child's end resumes its parent
        // only in the next frame.
        if (req) {
            // A transfer may take long; one that stops moving is ended.
            // A named awaiter: GCC 12 mishandles capturing temporaries in co_await.
            engine::WaitUntil moved{
                engine::WebRequest::DoneOrStalled(req, std::chrono::seconds(m_settings.stallTimeoutS))};
            if (!req->IsDone()) co_await moved;
            if (!live()) co_return;
            std::erase(m_inFlight, req);
            const std::string staged = HotfixStage::PathOf(file.savePath);
            const std::string temp = staged + kTempSuffix;
            if (!req->IsDone()) {
                DB::LogError("@@@@@hotfix_mgr =============== AsyncDownloadAsset is not done ");
                failure = "not done";
            } else if (!req->IsSuccess()) {
                DB::LogError("@@@@@hotfix_mgr =============== AsyncDownloadAsset fail : " + req->GetError() + "\n" +
                             file.url);
                failure = req->GetError();
            } else if (!Streamed(file)) {
                // A body in memory is hashed and written on a worker: a write
                // may wait long for the disk (the kernel holds writers back
                // while much is unwritten), and on the main thread that wait
                // was whole frames.
                StagingWrite write = StartStagingWrite(std::move(file), req->TakeData());
                // A plain file needs only its write, so the routine keeps that as pending and goes
                // on to the next file; the result is checked at the next turn's Settle.
                if (!EndsWithZip(write.file.savePath)) {
                    pending = std::move(write);
                    continue;
                }
                // A zip is unpacked from the staged file at once.
                co_await *write.job;
                if (!live()) co_return;
                file = std::move(write.file);
                received = write.received;
                if (!Settle(write)) failure = "store";
            } else {
                received = static_cast<int64_t>(req->GetDownloadedBytes());
                if (!hotfix::IsNoMd5(file.md5)) {
                    std::string md5;
                    BackgroundJob job([&md5, temp] { md5 = Util::ComputeMD5(temp); });
                    co_await job;
                    if (!live()) co_return;
                    try {
                        job.Get();
                    } catch (const std::exception& e) {
                        DB::LogError("@@@@@hotfix_mgr =============== AsyncDownloadAsset exception : " +
                                     std::string(e.what()) + "\n" + file.url);
                        md5.clear();
                    }
                    if (!hotfix::Md5Equal(md5, file.md5)) {
                        DB::LogError("@@@@@hotfix_mgr =============== AsyncDownloadAsset md5 mismatch : " + md5 +
                                     " != " + file.md5 + "\n" + file.url);
                        failure = "md5";
                    }
                }
                std::error_code ec;
                if (failure.empty()) {
                    std::string error;
                    // No body is passed: the download already filled the temporary file, and only
                    // the rename is left.
                    if (!StoreStaged(temp, staged, nullptr, error)) {
                        DB::LogError("@@@@@hotfix_mgr =============== AsyncDownloadAsset exception : " + error + "\n" +
                                     file.url);
                        failure = "store";
                    }
                }
                if (!failure.empty()) fs::remove(temp, ec);
            }
        }
        // Reached by fresh zips and by those stored before, which come here without a request.
        if (failure.empty() && EndsWithZip(file.savePath)) {
            const std::string password = GlobalPath::lua_encry_key();
            bool unpacked = false;
            BackgroundJob job(
                [&unpacked, path = HotfixStage::PathOf(file.savePath), password] { unpacked = Unzip(path, password); });
            co_await job;
            if (!live()) co_return;
            try {
                job.Get();
            } catch (const std::exception& e) {
                DB::LogError("@@@@@hotfix_mgr =============== AsyncDownloadAsset exception : " + std::string(e.what()) +
                             "\n" + file.url);
                unpacked = false;
            }
            // A zip that was stored but would not unpack is only unpacked again.
            if (!unpacked) {
                failure = "unzip";
                file.storedBefore = true;
            } else {
                m_removeOnCommit.push_back(file.savePath);  // an older copy in place goes with the switch
            }
        }
        if (!failure.empty()) {
            const float wait = RetryWait(file);
            if (wait < 0) co_return;
            co_await engine::RealSeconds{wait};
            if (!live()) co_return;
            reEnqueue(std::move(file));
            continue;
        }
        if (CountStored(received)) co_return;
    }
}

// Hashes and writes a body held in memory on a worker. The result object is shared, so worker and
// routine both keep it alive, and the routine reads it in Settle after the job is done.
CHotfixManagerNew::StagingWrite CHotfixManagerNew::StartStagingWrite(HotfixFile file, std::vector<uint8_t> body) {
    StagingWrite w;
    w.received = static_cast<int64_t>(body.size());
    w.result = std::make_shared<StagingWrite::Result>();
    const std::string staged = HotfixStage::PathOf(file.savePath);
    w.job = std::make_unique<BackgroundJob>([result = w.result, body = std::move(body), md5 = file.md5, staged] {
        // The hash is checked before the write, so a wrong body never reaches the disk.
        if (!hotfix::IsNoMd5(md5)) {
            result->md5 =
                Util::GetMD5HashCode(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
            if (!hotfix::Md5Equal(result->md5, md5)) {
                result->md5Wrong = true;
                return;
            }
        }
        result->stored = StoreStaged(staged + kTempSuffix, staged, &body, result->error);
    });
    // Moved last, since the job's captures above still read savePath and md5.
    w.file = std::move(file);
    return w;
}

// Call it only once the job is done: Get would otherwise block the main thread until the worker
// ends. True means the file is in the stage; otherwise the reason is logged and the caller decides
// on a retry.
bool CHotfixManagerNew::Settle(StagingWrite& w) {
    try {
        w.job->Get();
    } catch (const std::exception& e) {
        w.result->error = e.what();
    }
    if (w.result->stored) return true;
    if (w.result->md5Wrong) {
        DB::LogError("@@@@@hotfix_mgr =============== AsyncDownloadAsset md5 mismatch : " + w.result->md5 +
                     " != " + w.file.md5 + "\n" + w.file.url);
    } else {
        DB::LogError("@@@@@hotfix_mgr =============== AsyncDownloadAsset exception : " + w.result->error + "\n" +
                     w.file.url);
    }
    std::error_code ec;
    fs::remove(HotfixStage::PathOf(w.file.savePath) + kTempSuffix, ec);
    return false;
}

// The count of tries travels inside the file through the queue, so it holds whichever routine
// takes the file next. Returns the seconds to wait, or -1 after giving up the pass, when the
// caller must return without touching the queue.
float CHotfixManagerNew::RetryWait(HotfixFile& file) {
    const RetryPolicy retry = FileRetry(m_settings);
    if (!retry.MayRetry(++file.tries)) {
        PassFailed(file.url + " failed " + std::to_string(file.tries) + " times");
        return -1;
    }
    return retry.WaitAfter(file.tries);
}

bool CHotfixManagerNew::CountStored(int64_t received) {
    m_hasSize += received;
    ++m_hasDownCount;
    // Files decide the end, not bytes, since received sizes may differ from the listed ones. Of 3
    // files the first two send progress and the third calls PassDone.
    if (m_hasDownCount == m_allFiles.size()) {
        PassDone();
        return true;
    }
    CallProgress();
    return false;
}

// Sets no total timeout, as a large file may take long; the calling routine watches for a stalled
// transfer instead. A streamed file is written straight to its temporary path in the stage.
engine::Ref<engine::WebRequest> CHotfixManagerNew::SendFileRequest(const HotfixFile& file) {
    engine::Ref<engine::WebRequest> req = engine::WebRequest::Get(file.url);
    if (Streamed(file)) req->SetDownloadFile(HotfixStage::PathOf(file.savePath) + kTempSuffix);
    // A body past the listed size cannot be the listed file: the try ends
    // at once rather than filling the disk or the memory. A line without a
    // size gets the archive entry cap.
    req->SetMaxBodyBytes(file.size > 0 ? static_cast<size_t>(file.size)
                                       : static_cast<size_t>(ZipSupport::GetLimits().entryBytes));
    req->SetConnectTimeoutMs(int64_t(m_settings.stallTimeoutS) * 1000);
    req->Send();
    m_inFlight.push_back(req);
    // On the wire now rather than at the next frame's poll.
    engine::WebRequest::PollAll();
    return req;
}

void CHotfixManagerNew::PassDone() {
    // Set before the switch starts, so routines that wake later see that the pass is over and
    // stop.
    m_passFinished = true;
    StartTask(FinishPass());
}

// Switches the stage in. The main pass ends in DownLoadFinish; the first-package pass saves its
// version as 0 with the switch and goes on to RealHotfix whether or not that worked.
engine::Task CHotfixManagerNew::FinishPass() {
    if (!m_downloadSpecifiedVersion) {
        co_await DownLoadFinish();
        co_return;
    }
    // A switch that fails keeps "hotfixVersion", so the next start tries again.
    auto switched = std::make_shared<bool>(false);
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    settings[GameData::key_hotfix_version] = 0;
    co_await SwitchIn(std::move(settings), switched);
    if (m_ended) co_return;
    if (!m_allFiles.empty()) CallProgress();
    RealHotfix();
}

// Moves the stage into place in fixed steps: commit, move, save settings, remove the stage. A
// failed step before the removal leaves switched false, and the settings are saved only after the
// files are in place, so a version is not recorded ahead of its files.
engine::Task CHotfixManagerNew::SwitchIn(nlohmann::ordered_json settings, std::shared_ptr<bool> switched) {
    bool committed = false, whole = false;
    std::string error;
    nlohmann::ordered_json saved;
    // Flushing and moving thousands of files takes a while: off the main
    // thread. Only the settings are saved here, once every file is in place.
    BackgroundJob job([&, settings = std::move(settings), remove = m_removeOnCommit] {
        // The locals captured by reference live in this task's frame, and the job's destructor
        // waits for the worker before they go. PutInPlace runs only after a successful commit.
        committed = HotfixStage::Commit(settings, remove, &error);
        if (committed) whole = HotfixStage::PutInPlace(&saved, &error);
    });
    co_await job;
    try {
        job.Get();
    } catch (const std::exception& e) {
        whole = false;
        error = e.what();
    }
    if (m_ended) co_return;
    if (!error.empty()) DB::LogError("@@@@@hotfix_mgr =============== the update could not be switched in: " + error);
    if (!committed || !whole) co_return;
    HotfixStage::SaveSettings(saved);
    // The emptied stage goes off the main thread too: thousands of folder
    // entries. Its record goes last, so a kill midway leaves a switch that
    // the next start finishes again (with nothing left to move).
    BackgroundJob drop([] { HotfixStage::Drop(); });
    co_await drop;
    try {
        // A failure here is only logged: files and settings are in place, so the switch still
        // counts.
        drop.Get();
    } catch (const std::exception& e) {
        DB::LogError(std::string("@@@@@hotfix_mgr =============== the stage could not be removed: ") + e.what());
    }
    if (m_ended) co_return;
    *switched = true;
}

// Ends a pass that cannot be completed. The flag is set before the transfers are aborted, so
// routines that wake afterwards stop instead of retrying. The first-package pass moves on to the
// main one; the main pass ends the run.
void CHotfixManagerNew::PassFailed(const std::string& why) {
    m_passFinished = true;
    for (const engine::Ref<engine::WebRequest>& r : m_inFlight)
        if (r) r->Abort();
    m_inFlight.clear();
    DB::LogError("@@@@@hotfix_mgr =============== AsyncDownloadAsset gave up : " + why);
    if (m_downloadSpecifiedVersion) {
        RealHotfix();  // "hotfixVersion" stays, so the next start tries again
        return;
    }
    ShowQuitAlert(kListFailText);
    EndWithError(HotfixError::HotfixDataError);
}

// Reports the bytes so far and the speed since the last call; with final set it ends the run
// instead, so the component must not be used after it.
void CHotfixManagerNew::CallProgress(bool final) {
    const int64_t now = Util::getMs();
    float speed = 0;
    if (m_lastUpdateTime > 0) {
        const int64_t frameMs = std::llround(engine::Time::GetUnscaledDeltaTime() * 1000.0);
        // At least the frame's length and at least 1 ms, so two calls within one frame give no
        // huge speed and no division by zero. With 500000 new bytes in 250 ms the speed is 2000000
        // bytes per second.
        const int64_t elapsed = std::max<int64_t>({now - m_lastUpdateTime, frameMs, 1});
        speed = static_cast<float>(static_cast<int32_t>(static_cast<double>(m_hasSize - m_hasSizeLast) /
                                                        (static_cast<double>(elapsed) / 1000)));
    }
    m_hasSizeLast = m_hasSize;
    m_lastUpdateTime = now;
    if (final) {
        if (m_totalSize == 0)
            EndWithProgress(1, 0, 1, 1);
        else
            EndWithProgress(1, speed, m_hasSize, m_totalSize);
        return;
    }
    if (!m_onProgress) return;
    float fraction = m_totalSize >= 1 ? static_cast<float>(m_hasSize) / static_cast<float>(m_totalSize) : 0.0f;
    // A progress of 1 is kept for the report that ends the run, so 995 of 1000 bytes is shown as
    // 0.99.
    fraction = std::min(fraction, 0.99f);
    m_onProgress(fraction, speed, m_hasSize, m_totalSize);
}

engine::Task CHotfixManagerNew::DownLoadFinish() {
    // The one switch: the files, and "miniVersion" with them.
    auto switched = std::make_shared<bool>(false);
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    // The next version check sends this value as lastsvn, so it must change only together with the
    // files.
    settings[GameData::key_miniVersion] = hotfixData.miniVerLast;
    co_await SwitchIn(std::move(settings), switched);
    if (m_ended) co_return;
    if (!*switched) {
        EndWithError(HotfixError::HotfixDataError);
        co_return;
    }
    // The success point only for an update that stands; saved after the
    // switch's flush, its own flush no longer waits behind the staged files.
    CSendPoint::SendPointData(CSendPoint::CHECK_HOTFIX_SUCC);
    // Ends the run and destroys the component, so it has to come last.
    CallProgress(true);
}
