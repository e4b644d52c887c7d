/*
 * Writes time-stamped log lines and stores what the engine logs in a file, with optional upload of
 * errors. The static functions stamp a line, bring it to the main thread and pass it to the
 * engine's log. The component listens to that log, appends each message to the file and then
 * offers errors to the upload service. The switches, the instance and the skip tokens are shared
 * by both halves and belong to the main thread.
 */
#include "system/core/log/DB.h"
#include "system/core/log/StartupBacklog.h"

#include "system/core/log/LogUploadServices.h"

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

// write may take only part of the data, so the loop continues from the offset reached. An
// interrupted call is repeated; a result of zero counts as failure, which keeps the loop from
// spinning.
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

// The managers' host; the log is made before anything else looks for it.
engine::GameObject* MainCameraObject() { return engine::GameObject::Find("Main Camera").get(); }

}  // namespace

// Repeats the initial values above by hand, so a changed default has to be changed in both places.
void DB::ResetForTests() {
    StartupBacklog::Reset();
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
    // The reentrant form is needed because Emit calls this on whichever thread logs.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    return buf;
}

void DB::WriteLine(LogType type, const std::string& line) {
    // Leaves before a token is queued, since a line that is not written would never use it up.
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
    // The Chinese words in the prefix say that this is printed information, not an error report.
    Emit(LogType::Error, " -> Error: 打印信息，不是报错： ", pMessage);
}

// Unlike LogError, this ignores IsActive and takes its token back after writing if nobody used it.
// With 2 tokens waiting, the push makes 3; if the count is still 3 after the write, one is popped,
// and if the listener took one it is back at 2 and nothing is popped.
void DB::LogScriptError(const std::string& text) {
    std::string line = NowText() + " -> Error: " + text + "\n";
    auto write = [](const std::string& l) {
        DB* log = mInstance.get();
        const bool token = IsActiveHttp && log && log->m_listener && engine::Log::IsLogTypeAllowed(LogType::Error);
        const size_t before = token ? log->mLocalLogError.size() : 0;
        if (token) log->mLocalLogError.push_back(1);
        engine::Log::Write(LogType::Error, l);
        // The listener may have destroyed the component meanwhile.
        if (token && mInstance.get() == log && log->mLocalLogError.size() > before) log->mLocalLogError.pop_back();
    };
    if (engine::Log::IsMainThread()) {
        write(line);
        return;
    }
    engine::Engine::Instance().PostToMainThread([write, line = std::move(line)] { write(line); });
}

// Creates the component on first use, on the main camera's object if there is one. Since OnDestroy
// clears the instance, a call after the host is gone makes a new one.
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
        // A data path of /games/app/app_Data gives /games/app/output_log.txt.
        return (data.parent_path() / "output_log.txt").string();
    }
    return engine::Application::GetPersistentDataPath() + "/output_log.txt";
}

void DB::AddListener() {
    if (m_listener) return;
    // What start-up said before this listened goes first, in order.
    for (const StartupBacklog::Line& l : StartupBacklog::Take())
        LogCallbackHandlerLocal(l.condition, l.stackTrace, l.type);
    m_listener =
        engine::Log::AddLogMessageReceived([this](const std::string& condition, const std::string& stackTrace,
                                                  LogType type) { LogCallbackHandler(condition, stackTrace, type); });
}

void DB::RemoveListener() {
    if (!m_listener) return;
    engine::Log::RemoveLogMessageReceived(m_listener);
    m_listener = 0;
}

void DB::Start() {
    // Starts as the opposite of the switch, so if uploads are already on, the first Update sees a
    // change and empties the cache.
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
    // The listener's lambda holds a bare this, so it has to be removed before the component goes.
    RemoveListener();
    if (mInstance.raw() == this) mInstance.reset();
}

void DB::SendLogByHttp(const std::string& condition, const std::string& stackTrace) {
    if (!IsActiveHttp) return;
    LogCallbackHandlerHttp(condition, stackTrace, LogType::Error);
}

void DB::LogCallbackHandler(const std::string& condition, const std::string& stackTrace, LogType type) {
    // A message that could not be stored in the file is not uploaded either.
    if (!LogCallbackHandlerLocal(condition, stackTrace, type)) return;
    LogCallbackHandlerHttp(condition, stackTrace, type);
}

// Returns false only when the file could not be opened, measured, emptied or written. Messages
// skipped on purpose, in the editor or below error level while IsActive is off, return true.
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
        // The size is checked before writing, so with the default limit a file of 10485759 bytes
        // still takes a whole message and the next one empties it. As the file is open for
        // appending, the write after truncation lands at the start.
        if (st.st_size >= off_t(LOG_FILE_SIZE)) {
            if (::ftruncate(fd, 0) != 0) {
                ::close(fd);
                return false;
            }
            fresh = true;
        }
    }
    std::string out;
    if (fresh)
        out =
            "\xEF\xBB\xBF"
            "Create Time =============== " +
            NowText() + "\n\n";
    out += "\n";
    out += engine::LogTypeName(type);
    out += ' ';
    out += condition;
    out += '\n';
    out += stackTrace;
    bool ok = WriteAll(fd, out);
    // close comes first in the condition so that it runs even when the write failed.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

void DB::LogCallbackHandlerHttp(const std::string& condition, const std::string& stackTrace, LogType type) {
    // Only errors and exceptions go up, and only while uploads are on.
    if (type != LogType::Error && type != LogType::Exception) return;
    if (!IsActiveHttp) return;
    if (LogUploadServices* upload = LogUploadServices::Find()) upload->Upload(*this, condition, stackTrace, type);
}
