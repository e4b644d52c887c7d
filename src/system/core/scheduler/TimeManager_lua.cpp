/*
 * Gives Lua scripts the scheduling calls, removal by id and the server time, all as static methods
 * that need no instance on the script side.
 */
#include "system/core/scheduler/TimeManager_lua.h"

#include "script/Class.h"
#include "system/core/scheduler/TimeManager.h"

void RegisterTimeManager(lua_State* L) {
    using T = TimeManager;
    // A C++ default argument is not part of a function pointer, so ScheduleTime's false for
    // fixTime is given again here.
    script::Class<T>(L, "TimeManager")
        .StaticMethod("ScheduleFrame", &T::ScheduleFrame)
        .StaticMethod("ScheduleTime", &T::ScheduleTime, script::Defaults(false))
        .StaticMethod("RemoveSchedule", &T::RemoveSchedule)
        .StaticMethod("RunAfterTime", &T::RunAfterTime)
        .StaticMethod("RunAfterFrame", &T::RunAfterFrame)
        .StaticMethod("RunTimeEvery", &T::RunTimeEvery)
        .StaticMethod("RunFrameEvery", &T::RunFrameEvery)
        .StaticMethod("RunAtServerTime", &T::RunAtServerTime)
        .StaticMethod("RunAtNewDay", &T::RunAtNewDay)
        .StaticMethod("GetServerTime", &T::GetServerTime);
}
