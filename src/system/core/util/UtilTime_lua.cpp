/*
 * Exports UtilTime's constants and static methods to Lua through script::Class. Scripts reach the
 * clock only through the results of these methods, since SetClock, UtcNow, ToLocal and LocalNow
 * are not registered.
 */
#include "system/core/util/UtilTime_lua.h"

#include "script/Class.h"
#include "system/core/util/UtilTime.h"

void RegisterUtilTime(lua_State* L) {
    // GetTimeStamp is overloaded, so its bare address would be ambiguous; one lambda per overload
    // picks the form, and both share one script name.
    script::Class<UtilTime>(L, "UtilTime")
        .StaticReadOnlyField("ONE_DAY_SECONDS", &UtilTime::ONE_DAY_SECONDS)
        .StaticReadOnlyField("ONE_HOUR_SECONDS", &UtilTime::ONE_HOUR_SECONDS)
        .StaticReadOnlyField("ONE_MINUTE_SECONDS", &UtilTime::ONE_MINUTE_SECONDS)
        .StaticReadOnlyField("baseDateTime", &UtilTime::baseDateTime)
        .StaticMethod("GetBaseTime", &UtilTime::GetBaseTime)
        .StaticMethod("DeltaSeconds", &UtilTime::DeltaSeconds)
        .StaticMethod("GetDateTime", &UtilTime::GetDateTime)
        .StaticMethod("GetTimeStamp", [] { return UtilTime::GetTimeStamp(); })
        .StaticMethod("GetTimeStamp", [](const DateTime& dt) { return UtilTime::GetTimeStamp(dt); })
        .StaticMethod("GetTimeOfDay", &UtilTime::GetTimeOfDay)
        .StaticMethod("GetNextDateTime", &UtilTime::GetNextDateTime)
        .StaticMethod("GetNextTimeStamp", &UtilTime::GetNextTimeStamp);
}
