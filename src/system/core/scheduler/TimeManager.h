#pragma once
// Frame and time schedules: callbacks after a number of frames or seconds,
// repeated or a given number of times, at a server time or at each new local
// day. One registered component keeps both tables and ticks them once per
// frame (frame pass, then time pass); every operation is static and acts on
// that instance. Frames are the engine's frame counter, times the real time
// since start-up (unscaled). Main thread only.
//
//   int id = TimeManager::RunFrameEvery(3, cb, arg);   // frames f+3, f+6, ...
//   TimeManager::RemoveSchedule(id);

#include <cstdint>
#include <memory>
#include <vector>

#include "script/Value.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/core/util/SingletonMono.h"

class TimeManager : public SingletonMono<TimeManager> {
public:
    struct FrameSchedule {
        int32_t startFrame = 0;
        int32_t intervalFrame = 0;
        int32_t runCnt = 0;  // runs left; negative: without end
        ScheduleCallback callback;
        script::Value args;
        int32_t lastDealFrame = 0;
    };
    struct TimeSchedule {
        float startTime = 0;
        float intervalTime = 0;
        int32_t runCnt = 0;
        ScheduleCallback callback;
        script::Value args;
        float lastDealTime = 0;
    };

    // Returns the id, or 0 (with a warning) when startFrame lies before the
    // current frame.
    static int32_t ScheduleFrame(int32_t startFrame, int32_t intervalFrame, int32_t runCnt,
                                 const ScheduleCallback& callback, const script::Value& args);
    // A start in the past: 0 with a warning, or with fixTime a call at once
    // and the current time as start. That call counts as one of the runs, so
    // a one-run schedule whose moment has passed runs exactly once.
    static int32_t ScheduleTime(float startTime, float intervalTime, int32_t runCnt, const ScheduleCallback& callback,
                                const script::Value& args, bool fixTime = false);
    static bool RemoveSchedule(int32_t id);
    static int32_t RunAfterTime(float afterTime, const ScheduleCallback& callback, const script::Value& args);
    static int32_t RunAfterFrame(int32_t afterFrame, const ScheduleCallback& callback, const script::Value& args);
    static int32_t RunTimeEvery(float intervalTime, const ScheduleCallback& callback, const script::Value& args);
    static int32_t RunFrameEvery(int32_t interval, const ScheduleCallback& callback, const script::Value& args);
    // Throws std::runtime_error when the server time cannot be obtained.
    static int32_t RunAtServerTime(int32_t serverTime, const ScheduleCallback& callback, const script::Value& args);
    static int32_t RunAtNewDay(const ScheduleCallback& callback, const script::Value& args);
    // "globalValue.GetServerTime" read as a decimal 32-bit integer; throws
    // std::runtime_error when the scripts give nothing usable.
    static int32_t GetServerTime();

    // The registered scheduler; when there is none, one is added to the main
    // camera's object (or, without one, to a persistent object of its own),
    // since the loading bar needs it before any script runs.
    static TimeManager* EnsureInstance();

    // --- state, for the tests and the benchmark ---
    int32_t scheduleId = 0;
    float lastCheckNewDayTime = 0;
    size_t FrameScheduleCount() const;
    size_t TimeScheduleCount() const;
    const FrameSchedule* FindFrameSchedule(int32_t id) const;
    const TimeSchedule* FindTimeSchedule(int32_t id) const;
    // One tick with the given clock values (Update reads the engine's).
    void Tick(int32_t frame, float time);

    void Update() override;

private:
    template <typename S>
    struct Entry {
        int32_t id = 0;
        bool removed = false;
        S s;
    };
    // Ids only grow, so each table is a vector sorted by id: creation order,
    // binary search, and a pass that allocates nothing. Entries are boxed so
    // a callback that adds schedules cannot move the one being run; removal
    // during a pass only marks the entry, which the pass sweeps at its end.
    template <typename S>
    struct Table {
        std::vector<std::unique_ptr<Entry<S>>> entries;
        std::vector<Entry<S>*> finished;  // reused: a pass allocates nothing
        size_t removedCount = 0;
        int passDepth = 0;
        Entry<S>* Find(int32_t id) const;
        bool Remove(int32_t id);
        void Sweep();
        size_t Count() const { return entries.size() - removedCount; }
    };

    static TimeManager* Require();
    int32_t AddFrame(FrameSchedule s);
    int32_t AddTime(TimeSchedule s);
    template <typename S>
    int32_t AddEntry(Table<S>& table, S s);
    template <typename S, typename Clock>
    static void Pass(Table<S>& table, Clock c);

    Table<FrameSchedule> frameScheduleDic;
    Table<TimeSchedule> timeScheduleDic;
};
