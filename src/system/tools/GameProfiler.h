#pragma once
// The frame-rate monitor: one sample a second of real time; runs of samples
// below two thresholds raise script events on their periods; an overlay of
// the frame rate, the screen size and the player counts; and, for low
// samples, a record list and a device and frame-rate table appended to a
// file in the writable folder. Placed by a scene; the scripts switch its
// parts on through Instance.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/ComponentFields.h"
#include "engine/SwitchableComponent.h"
#include "engine/Vector2.h"

class GameProfiler : public engine::SwitchableComponent {
public:
    static void DeclareFields(engine::Fields<GameProfiler>& f);

    static engine::Ref<GameProfiler> Instance;
    static constexpr float UNIT_MEM = 1048576.0f;

    std::string LOG_FILE_PATH = "_profiler_log.txt";
    int32_t FPS_LIMIT_FIRST = 30;
    int32_t FPS_LIMIT_FIRST_TIME = 10;
    int32_t FPS_LIMIT_SECOND = 20;
    int32_t FPS_LIMIT_SECOND_TIME = 5;
    std::string eventFirst = "EVT_LESS_FPS_FIRST";
    std::string eventSecond = "EVT_LESS_FPS_SECOND";
    bool isStartListener = false;
    bool isEnergyCons = false;
    bool isOpenRecord = false;
    bool isOpenGUI = false;
    int32_t fontSizeFps = 30;
    int32_t fontSizeLog = 20;
    int32_t pingTime = 0;
    // Most record lines kept; older ones are dropped (and counted), so a long
    // session at a low frame rate does not grow without end.
    int32_t LOG_LIST_MAX = 1000;

    float FPS() const { return mFps; }
    std::string FPS_F2() const;
    int32_t FPS_INT() const;
    // Record lines dropped to keep the list within LOG_LIST_MAX.
    int64_t LogDropped() const { return mLogDropped; }

    // [0] player avatars in the registry, [1] those on layer 14 or 18.
    static std::array<int32_t, 2> GetPlayerCount();
    static int32_t GetBattery();
    static int32_t GetWifi();
    void CheckPing(const std::string& address) { (void)address; }
    // 1536 -> "1.5K", 1048576 -> "1024K", 1024 -> "1024B".
    static std::string size2string(int64_t n);
    // Whether a run of `length` samples fires on `period` (0 never fires, a
    // negative period acts as its absolute value).
    static bool FiresOn(int64_t length, int32_t period);
    // Names of the engine's device types and network reachabilities.
    static std::string DeviceTypeName(int32_t type);
    static std::string ReachabilityName(int32_t reachability);
    // The shortest text that reads back as the same float.
    static std::string FloatText(float v);
    // The local date and time as the records write it; replaceable (tests).
    static std::function<std::string()> DateTimeText;
    static std::string LocalDateTime();
    // No instance, the local clock.
    static void ResetForTests();

    // --- state (read by tests) ---
    struct LogEntry {
        std::string text;
        float fps = 0;
    };
    const std::deque<LogEntry>& LogList() const { return mLogList; }
    int64_t FirstRun() const { return mFpsLimitFirst; }
    int64_t SecondRun() const { return mFpsLimitSecond; }
    float Ms() const { return mMs; }
    int64_t SampleCount() const { return mSamples; }
    // The panel's two counts: records at or above the second threshold and
    // below the first, and records below the second.
    std::array<int64_t, 2> RecordCounts();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnImmediateGui() override;
    void OnDestroy() override;

private:
    void Sample(double now);
    void Record();
    bool WriteRecord();
    void DrawOverlay();
    void DrawRecordPanel();

    float mUpdateInterval = 1;
    double mLastInterval = 0;
    int32_t mFrames = 0;
    float mFps = 0;
    float mMs = 0;
    bool mLastLog = false;
    engine::Vector2 mLogScroll;
    std::deque<LogEntry> mLogList;
    int64_t mLogDropped = 0;
    int64_t mSamples = 0;
    bool mIsInited = false;
    // Lengths of the current runs below each threshold (only the lengths count).
    int64_t mFpsLimitFirst = 0;
    int64_t mFpsLimitSecond = 0;
    // The panel's counts, kept as lines come and go; recounted when the
    // thresholds they were taken for change.
    std::array<int64_t, 2> mCounts{};
    std::array<int32_t, 2> mCountsFor{};
    bool mCountsValid = false;
};
