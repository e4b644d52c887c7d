/*
 * Runs callbacks at chosen frames or times. The static calls turn their arguments into a schedule,
 * which AddFrame or AddTime puts in one of two tables under an id from a shared counter. Update
 * reads both clocks, and Tick then passes over each table and runs what is due. Callbacks may add
 * or remove schedules themselves, so a pass fixes its range at the start and only marks what goes,
 * leaving the erasing to Sweep.
 */
#include "system/core/scheduler/TimeManager.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <stdexcept>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "system/core/log/DB.h"
#include "system/core/settings/ScriptQuery.h"
#include "system/core/scene/CCamera.h"
#include "system/core/util/UtilTime.h"

namespace {

int32_t CurrentFrame() { return engine::Time::GetFrameCount(); }
float CurrentTime() { return engine::Time::GetRealtimeSinceStartup(); }

template <typename CB>
void RunCallback(const CB& callback, const script::Value& args) {
    // An empty callback is accepted and skipped; its schedule still uses up its runs.
    if (!callback) return;
    // One failing callback must not stop the pass or the caller.
    try {
        callback(args);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
}

}  // namespace

// ---- tables ----

template <typename S>
TimeManager::Entry<S>* TimeManager::Table<S>::Find(int32_t id) const {
    // The search needs ascending ids: AddEntry appends growing ones and Sweep keeps their order.
    // An entry marked but not yet swept counts as missing, so a second Remove of the same id
    // returns false and removedCount stays right.
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const std::unique_ptr<Entry<S>>& e, int32_t v) { return e->id < v; });
    if (it == entries.end() || (*it)->id != id || (*it)->removed) return nullptr;
    return it->get();
}

template <typename S>
bool TimeManager::Table<S>::Remove(int32_t id) {
    Entry<S>* e = Find(id);
    if (!e) return false;
    e->removed = true;
    ++removedCount;
    // Entries stay in place while a pass (or a callback inside it) may hold them.
    if (passDepth == 0) Sweep();
    return true;
}

template <typename S>
void TimeManager::Table<S>::Sweep() {
    if (removedCount == 0) return;
    std::erase_if(entries, [](const std::unique_ptr<Entry<S>>& e) { return e->removed; });
    removedCount = 0;
}

// The pass of one table against one clock reading c (frame number or time).
template <typename S, typename Clock>
void TimeManager::Pass(Table<S>& table, Clock c) {
    if (table.Count() == 0) return;
    // Until the matching decrement, Remove only marks entries, so neither the entry being run nor
    // the indexes shift under the loop.
    ++table.passDepth;
    // Schedules added during the pass land beyond n and wait for the next one.
    const size_t n = table.entries.size();
    table.finished.clear();
    // By index, since a callback that adds a schedule can make the vector reallocate and
    // invalidate its iterators.
    for (size_t i = 0; i < n; ++i) {
        Entry<S>* e = table.entries[i].get();
        if (e->removed) continue;
        S& s = e->s;
        if constexpr (std::is_same_v<S, FrameSchedule>) {
            // The interval counts from the last run, or from the start before the first one. With
            // start 10 and interval 3, frame 10 gives 0 < 3 and waits, and frame 13 runs.
            if (c < s.startFrame || c - s.lastDealFrame < s.intervalFrame) continue;
        } else {
            // A negated >= instead of <, so that a NaN difference skips the entry rather than
            // running it on every tick.
            if (c < s.startTime || !(c - s.lastDealTime >= s.intervalTime)) continue;
        }
        // A count of 2 goes to 1 and then 0; a negative one stays as it is and so has no end. A
        // schedule made with 0 runs once and finishes.
        if (s.runCnt > 0) --s.runCnt;
        if (s.runCnt != 0) {
            // The actual clock reading is stored, not the planned moment, so late runs are not
            // caught up: with interval 1, a run due at 6.0 but made at 6.3 puts the next at 7.3 or
            // later.
            if constexpr (std::is_same_v<S, FrameSchedule>)
                s.lastDealFrame = c;
            else
                s.lastDealTime = c;
        } else {
            // Removed when the pass ends: until then the id is still in the table.
            table.finished.push_back(e);
        }
        // Count and clock are already updated here, so a callback that fails has still used its
        // run.
        RunCallback(s.callback, s.args);
    }
    for (Entry<S>* e : table.finished) {
        // The callback may have removed its own id on its last run; counting it twice would make
        // Count wrong.
        if (e->removed) continue;
        e->removed = true;
        ++table.removedCount;
    }
    table.finished.clear();
    --table.passDepth;
    if (table.passDepth == 0) table.Sweep();
}

// ---- instance ----

TimeManager* TimeManager::EnsureInstance() {
    // An instance whose object is gone does not count, and a new component is added below.
    if (TimeManager* tm = Instance(); tm && tm->GetGameObject()) return tm;
    engine::Ref<engine::GameObject> host(CCamera::GetMainCameraObject());
    if (!host) {
        host = engine::GameObject::Create("TimeManager");
        engine::GameObject::DontDestroyOnLoad(host);
    }
    if (engine::Ref<TimeManager> own = host->GetComponent<TimeManager>(); own && Instance() == own.get()) {
        return own.get();
    }
    host->AddComponent<TimeManager>();
    // Gives what is registered as the instance, not what AddComponent returned, so it can be null;
    // Require turns that into an exception.
    return Instance();
}

TimeManager* TimeManager::Require() {
    TimeManager* tm = EnsureInstance();
    if (!tm) throw std::runtime_error("TimeManager: no scheduler could be created");
    return tm;
}

size_t TimeManager::FrameScheduleCount() const { return frameScheduleDic.Count(); }
size_t TimeManager::TimeScheduleCount() const { return timeScheduleDic.Count(); }

const TimeManager::FrameSchedule* TimeManager::FindFrameSchedule(int32_t id) const {
    auto* e = frameScheduleDic.Find(id);
    return e ? &e->s : nullptr;
}

const TimeManager::TimeSchedule* TimeManager::FindTimeSchedule(int32_t id) const {
    auto* e = timeScheduleDic.Find(id);
    return e ? &e->s : nullptr;
}

template <typename S>
int32_t TimeManager::AddEntry(Table<S>& table, S s) {
    // Both tables draw on this counter, so an id is in at most one of them. The first id is 1,
    // which leaves 0 to mean failure.
    const int32_t id = ++scheduleId;
    auto e = std::make_unique<Entry<S>>();
    e->id = id;
    e->s = std::move(s);
    table.entries.push_back(std::move(e));
    return id;
}

int32_t TimeManager::AddFrame(FrameSchedule s) {
    s.lastDealFrame = s.startFrame;
    return AddEntry(frameScheduleDic, std::move(s));
}

int32_t TimeManager::AddTime(TimeSchedule s) {
    s.lastDealTime = s.startTime;
    return AddEntry(timeScheduleDic, std::move(s));
}

void TimeManager::Tick(int32_t frame, float time) {
    // Frames go first, so a time schedule added by a frame callback is already in its table when
    // the time pass fixes its range.
    Pass(frameScheduleDic, frame);
    Pass(timeScheduleDic, time);
}

void TimeManager::Update() { Tick(CurrentFrame(), CurrentTime()); }

// ---- static operations ----

int32_t TimeManager::ScheduleFrame(int32_t startFrame, int32_t intervalFrame, int32_t runCnt,
                                   const ScheduleCallback& callback, const script::Value& args) {
    const int32_t now = CurrentFrame();
    // The current frame itself is accepted; RunFrameEvery starts there.
    if (startFrame < now) {
        DB::LogWarning("TimeManager.ScheduleFrame: startFrame " + std::to_string(startFrame) +
                       " should be bigger than the current frame number " + std::to_string(now));
        return 0;
    }
    TimeManager* tm = Require();
    FrameSchedule s;
    s.startFrame = startFrame;
    s.intervalFrame = intervalFrame;
    s.runCnt = runCnt;
    s.callback = callback;
    s.args = args;
    return tm->AddFrame(std::move(s));
}

int32_t TimeManager::ScheduleTime(float startTime, float intervalTime, int32_t runCnt, const ScheduleCallback& callback,
                                  const script::Value& args, bool fixTime) {
    const float now = CurrentTime();
    TimeManager* tm = Require();
    if (startTime < now) {
        if (!fixTime) {
            DB::LogWarning("TimeManager.ScheduleTime: startTime " + std::to_string(startTime) +
                           " should be bigger than realtimeSinceStartup " + std::to_string(now));
            return 0;
        }
        // With start 5, now 8, interval 2 and 3 runs, one call happens here, before any entry
        // exists, and the entry made below has 2 runs left, due at 10 and 12.
        RunCallback(callback, args);
        startTime = now;
        // The call just made is one of the runs: a one-run schedule is done.
        if (runCnt > 0) --runCnt;
        // The new id keeps the caller from seeing a failure, but no entry has it, so
        // RemoveSchedule returns false for it.
        if (runCnt == 0) return ++tm->scheduleId;
    }
    TimeSchedule s;
    s.startTime = startTime;
    s.intervalTime = intervalTime;
    s.runCnt = runCnt;
    s.callback = callback;
    s.args = args;
    return tm->AddTime(std::move(s));
}

bool TimeManager::RemoveSchedule(int32_t id) {
    if (id <= 0) return false;
    // Instance, not EnsureInstance: without a scheduler there is nothing to remove, and none is
    // created for it.
    TimeManager* tm = Instance();
    if (!tm) return false;
    if (tm->frameScheduleDic.Remove(id)) return true;
    return tm->timeScheduleDic.Remove(id);
}

int32_t TimeManager::RunAfterTime(float afterTime, const ScheduleCallback& callback, const script::Value& args) {
    return ScheduleTime(CurrentTime() + afterTime, 0, 1, callback, args, true);
}

int32_t TimeManager::RunAfterFrame(int32_t afterFrame, const ScheduleCallback& callback, const script::Value& args) {
    return ScheduleFrame(CurrentFrame() + afterFrame, 0, 1, callback, args);
}

int32_t TimeManager::RunTimeEvery(float intervalTime, const ScheduleCallback& callback, const script::Value& args) {
    // Start 0 is in the past once the clock has moved, so fixTime makes the first call at once,
    // whereas RunFrameEvery waits one interval first.
    return ScheduleTime(0, intervalTime, -1, callback, args, true);
}

int32_t TimeManager::RunFrameEvery(int32_t interval, const ScheduleCallback& callback, const script::Value& args) {
    return ScheduleFrame(CurrentFrame(), interval, -1, callback, args);
}

int32_t TimeManager::RunAtServerTime(int32_t serverTime, const ScheduleCallback& callback, const script::Value& args) {
    const int32_t server = GetServerTime();
    // Moves the server moment onto the local clock: with server time 1000, target 1060 and local
    // time 50, the start is 110. A target already past runs at once.
    return ScheduleTime(CurrentTime() + static_cast<float>(serverTime - server), 0, 1, callback, args, true);
}

int32_t TimeManager::RunAtNewDay(const ScheduleCallback& callback, const script::Value& args) {
    const int64_t d = UtilTime::GetNextTimeStamp(0, 0, 0) - UtilTime::GetTimeStamp();
    return ScheduleTime(CurrentTime() + static_cast<float>(d), 86400, -1, callback, args, true);
}

int32_t TimeManager::GetServerTime() {
    ScriptValue v = ScriptQuery::CallFunctionByName("globalValue.GetServerTime");
    if (v.IsNone()) throw std::runtime_error("TimeManager.GetServerTime: globalValue.GetServerTime gave nothing");
    const std::string text = v.ToText();
    int32_t out = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars reads a minus sign but no plus, so a leading plus is stepped over.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // The whole text must be used up, so "12x" is refused and not read as 12; a value outside 32
    // bits gives an error code.
    if (text.empty() || ec != std::errc() || ptr != last) {
        throw std::runtime_error("TimeManager.GetServerTime: not a 32-bit integer: " + text);
    }
    return out;
}
