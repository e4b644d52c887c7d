#include "system/core/log/DB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "system/core/settings/CertificateCheck.h"
#include "system/core/startup/CCamera.h"
#include "system/core/startup/TimeManager.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/PlatformServices.h"
#include "system/core/settings/RoleData.h"
#include "system/core/settings/ScriptQuery.h"
#include "system/core/settings/ServerConfig.h"
#include "system/core/util/Util.h"

namespace fs = std::filesystem;
using engine::LogType;

std::vector<std::string> DB::ignoreList;
engine::Ref<DB> DB::mInstance;
int32_t DB::HTTP_COUNT_MAX = 1000;
int32_t DB::HTTP_INTERVAL = 1;
bool DB::IsActive = true;
bool DB::IsActiveHttp = false;
int32_t DB::LOG_FILE_SIZE = 10485760;

namespace {

bool WriteAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += size_t(n);
    }
    return true;
}

engine::GameObject* MainCameraObject() {
    CCamera* holder = CCamera::getInstance();
    if (holder && holder->mainCamera) return holder->mainCamera->GetGameObject();
    return engine::GameObject::Find("Main Camera").get();
}

}  // namespace

void DB::ResetForTests() {
    ignoreList.clear();
    mInstance.reset();
    HTTP_COUNT_MAX = 1000;
    HTTP_INTERVAL = 1;
    IsActive = true;
    IsActiveHttp = false;
    LOG_FILE_SIZE = 10485760;
}

std::string DB::NowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

void DB::WriteLine(LogType type, const std::string& line) {
    if (!IsActive) return;
    // The listener drops one error per token: lines of our own are not uploaded.
    // A line the listener will not see (the engine filters it, or the
    // component does not listen yet) queues no token, which would drop
    // someone else's error instead.
    if (type == LogType::Error && IsActiveHttp && mInstance && mInstance->m_listener &&
        engine::Log::IsLogTypeAllowed(type))
        mInstance->mLocalLogError.push_back(1);
    engine::Log::Write(type, line);
}

void DB::Emit(LogType type, const char* word, const std::string& pMessage) {
    std::string line = NowText() + word + pMessage + "\n";
    if (engine::Log::IsMainThread()) {
        WriteLine(type, line);
        return;
    }
    // The switches, the skip tokens and the upload bookkeeping belong to the
    // main thread; the line keeps the time it was logged at.
    engine::Engine::Instance().PostToMainThread([type, line = std::move(line)] { WriteLine(type, line); });
}

void DB::Log(const std::string& pMessage, int32_t) { Emit(LogType::Log, " -> Log: ", pMessage); }

void DB::LogWarning(const std::string& pMessage, int32_t) { Emit(LogType::Warning, " -> Warning: ", pMessage); }

void DB::LogError(const std::string& pMessage, int32_t) {
    Emit(LogType::Error, " -> Error: 打印信息，不是报错： ", pMessage);
}

DB* DB::getInstance() {
    if (mInstance) return mInstance.get();
    engine::GameObject* host = MainCameraObject();
    engine::Ref<engine::GameObject> own;
    if (!host) {
        // No main camera yet: the log still needs a home that survives scene loads.
        own = engine::GameObject::Create("DB");
        engine::GameObject::DontDestroyOnLoad(own);
        host = own.get();
    }
    mInstance = host->AddComponent<DB>();
    return mInstance.get();
}

void DB::AddIgnoreItem(const std::string& ignoreItem) {
    for (const auto& s : ignoreList)
        if (s == ignoreItem) return;
    ignoreList.push_back(ignoreItem);
}

void DB::FilterLogType() { engine::Log::SetExceptionsOnly(); }

void DB::EnableDebug(bool isEnabled) { engine::Log::SetLogEnabled(isEnabled); }

std::string DB::LogFilePath() {
    if (engine::Application::GetPlatform() == engine::RuntimePlatform::WindowsPlayer) {
        fs::path data(engine::Application::GetDataPath());
        return (data.parent_path() / "output_log.txt").string();
    }
    return engine::Application::GetPersistentDataPath() + "/output_log.txt";
}

void DB::AddListener() {
    if (m_listener) return;
    m_listener = engine::Log::AddLogMessageReceived(
        [this](const std::string& condition, const std::string& stackTrace, LogType type) {
            LogCallbackHandler(condition, stackTrace, type);
        });
}

void DB::RemoveListener() {
    if (!m_listener) return;
    engine::Log::RemoveLogMessageReceived(m_listener);
    m_listener = 0;
}

void DB::Start() {
    mLastActiveHttp = !IsActiveHttp;
    AddListener();
}

void DB::Update() {
    if (IsActiveHttp) {
        if (!mLastActiveHttp) {
            mHttpLogCache.clear();
            mLastActiveHttp = true;
        }
    } else {
        mLastActiveHttp = false;
    }
}

void DB::OnDestroy() {
    RemoveListener();
    if (mInstance.raw() == this) mInstance.reset();
}

void DB::SendLogByHttp(const std::string& condition, const std::string& stackTrace) {
    if (!IsActiveHttp) return;
    LogCallbackHandlerHttp(condition, stackTrace, LogType::Error);
}

void DB::LogCallbackHandler(const std::string& condition, const std::string& stackTrace, LogType type) {
    if (!LogCallbackHandlerLocal(condition, stackTrace, type)) return;
    LogCallbackHandlerHttp(condition, stackTrace, type);
}

bool DB::LogCallbackHandlerLocal(const std::string& condition, const std::string& stackTrace, LogType type) {
    if (engine::Application::IsEditor()) return true;
    bool severe = type == LogType::Error || type == LogType::Exception;
    if (!severe && !IsActive) return true;

    const std::string path = LogFilePath();
    // One open per message, its length read from the open file.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool fresh = false;
    if (fd < 0) {
        if (errno != ENOENT) return false;
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        fresh = true;
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        if (st.st_size >= off_t(LOG_FILE_SIZE)) {
            if (::ftruncate(fd, 0) != 0) {
                ::close(fd);
                return false;
            }
            fresh = true;
        }
    }
    std::string out;
    if (fresh) out = "\xEF\xBB\xBF" "Create Time =============== " + NowText() + "\n\n";
    out += "\n";
    out += engine::LogTypeName(type);
    out += ' ';
    out += condition;
    out += '\n';
    out += stackTrace;
    bool ok = WriteAll(fd, out);
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool DB::BuildQuery(const std::string& pairText, std::string& query) {
    auto add = [&query](const char* key, const std::string& value) {
        query += key;
        query += engine::WebRequest::EscapeURL(value);
    };
    query.clear();
    add("error_info=", pairText);
    add("&platform=", std::to_string(GlobalPath::platform_macro()));
    add("&package_type=", std::to_string(GlobalPath::package_type()));
    add("&channel=", PlatformServices::GetChannelID());
    add("&phone_model=", PlatformServices::GetModel());
    add("&avail_memory=", PlatformServices::GetAvailMemory());
    add("&system_version=", PlatformServices::GetOS());
    add("&server_id=", std::to_string(ServerConfig::serverId()));
    std::string text;
    if (!ServerConfig::TryServerName(text)) return false;
    add("&server_name=", text);
    // Fails (throws) when the scripts give no integer time: the upload is dropped.
    const int32_t t = TimeManager::GetServerTime();
    add("&server_time=", std::to_string(t));
    if (!RoleData::TryRoleId(text)) return false;
    add("&role_id=", text);
    if (!RoleData::TryNickname(text)) return false;
    add("&role_name=", text);
    add("&role_level=", std::to_string(RoleData::level()));
    add("&big_ver=", GameData::getInstance()->GetLocalValue(GameData::key_bigVersion).value_or(""));
    add("&mini_ver=", GameData::getInstance()->GetLocalValue(GameData::key_miniVersion).value_or(""));
    int32_t pt = GlobalPath::package_type();
    add("&plat=", pt == 4 ? "a" : pt == 5 ? "i" : pt == 6 ? "y" : "");
    return true;
}

void DB::LogCallbackHandlerHttp(const std::string& condition, const std::string& stackTrace, LogType type) {
    if (type != LogType::Error && type != LogType::Exception) return;
    if (!IsActiveHttp) return;
    // Building the address reads the build settings, and an unreadable one
    // logs an error: that error must not start another upload step here.
    if (m_buildingUrl) return;
    m_buildingUrl = true;
    const std::string logUrl = GlobalPath::LogUrl();
    m_buildingUrl = false;
    if (logUrl.empty()) return;
    if (mHttpLogCache.size() > size_t(HTTP_COUNT_MAX < 0 ? 0 : HTTP_COUNT_MAX)) return;
    if (mLastSendTimeHttp > 0 && Util::getS() - mLastSendTimeHttp < HTTP_INTERVAL) return;
    if (!mLocalLogError.empty()) {
        mLocalLogError.pop_front();
        return;
    }
    for (const auto& item : ignoreList) {
        if (condition.find(item) != std::string::npos || stackTrace.find(item) != std::string::npos) return;
    }
    const std::string pairText = condition + ":" + stackTrace;
    const std::string key = Util::GetMD5HashCode(pairText);
    if (mHttpLogCache.count(key)) return;
    // The key goes in first: the queries below log, and an error must never
    // re-enter its own upload.
    mHttpLogCache.emplace(key, "");

    engine::Ref<DB> keep(this);
    std::string query;
    bool built = false;
    try {
        built = BuildQuery(pairText, query);
    } catch (...) {
        built = false;
    }
    if (!built) {
        mHttpLogCache.erase(key);
    } else {
        auto request = engine::WebRequest::Get(logUrl + "?" + query);
        CertificateCheck::Attach(*request);
        request->Send();  // the answer is not looked at
    }
    mLastSendTimeHttp = Util::getS();
}
