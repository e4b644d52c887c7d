#pragma once
// The client's log. Static calls (Log, LogWarning, LogError) prefix the local
// date-time and a level word and hand the line to the engine's log. The log
// component, on the main camera's object, listens to every message the
// engine logs and appends each to "output_log.txt" (started afresh at 10 MiB).
// What it wrote goes on to the error upload (LogUploadServices, implemented
// by the report layer above the settings), which sends each distinct error
// once to the server's log endpoint. The log itself knows only the engine.

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/SwitchableComponent.h"

class DB : public engine::SwitchableComponent {
public:
    // --- class-wide ---
    static std::vector<std::string> ignoreList;
    static engine::Ref<DB> mInstance;
    static int32_t HTTP_COUNT_MAX;
    static int32_t HTTP_INTERVAL;
    static bool IsActive;
    static bool IsActiveHttp;
    static int32_t LOG_FILE_SIZE;

    // Callable from any thread: a line logged off the main thread is written
    // there at the next frame.
    static void Log(const std::string& pMessage, int32_t pChannel = 0);
    static void LogWarning(const std::string& pMessage, int32_t pChannel = 0);
    static void LogError(const std::string& pMessage, int32_t pChannel = 0);
    // A script error with its traceback: an error line written whether or
    // not IsActive is on (an error must never pass unseen). Like LogError's
    // lines it is not uploaded by the listener itself; the caller uploads it
    // once under its own condition. A line the listener could not take (an
    // earlier gate stopped it) leaves no skip token behind to drop a later,
    // unrelated error.
    static void LogScriptError(const std::string& text);
    static DB* getInstance();
    static void AddIgnoreItem(const std::string& ignoreItem);
    // From then on the engine's log lets only exceptions through.
    static void FilterLogType();
    static void EnableDebug(bool isEnabled);

    // The local file: in the writable data folder, on the Windows player in
    // the folder above the application's data folder.
    static std::string LogFilePath();
    // Local date and time, date then time to the second.
    static std::string NowText();

    // Class-start values of the statics (tests).
    static void ResetForTests();

    // --- the log component ---
    int64_t mLastSendTimeHttp = 1;
    std::deque<int32_t> mLocalLogError;
    bool mLastActiveHttp = false;
    std::unordered_map<std::string, std::string> mHttpLogCache;

    void AddListener();
    void RemoveListener();
    void SendLogByHttp(const std::string& condition, const std::string& stackTrace);
    void LogCallbackHandler(const std::string& condition, const std::string& stackTrace, engine::LogType type);
    // False when the file could not be written.
    bool LogCallbackHandlerLocal(const std::string& condition, const std::string& stackTrace, engine::LogType type);
    void LogCallbackHandlerHttp(const std::string& condition, const std::string& stackTrace, engine::LogType type);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void Emit(engine::LogType type, const char* word, const std::string& pMessage);
    static void WriteLine(engine::LogType type, const std::string& line);

    engine::Log::HandlerId m_listener = 0;
};
