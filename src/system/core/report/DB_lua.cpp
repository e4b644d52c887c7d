/*
 * Makes the log's calls, listener control and upload settings available to scripts under the class
 * name DB. The ignore list is reachable only through AddIgnoreItem.
 */
#include "system/core/report/DB_lua.h"

#include "script/Class.h"
#include "system/core/log/DB.h"

void RegisterDB(lua_State* L) {
    // Default arguments are not part of a C++ function pointer's type, so each logging call is
    // registered twice through lambdas: the one-argument form leaves the channel at 0, the other
    // passes it on.
    script::Class<DB>(L, "DB")
        .Method("AddListener", &DB::AddListener)
        .Method("RemoveListener", &DB::RemoveListener)
        .Method("SendLogByHttp", &DB::SendLogByHttp)
        .StaticMethod("AddIgnoreItem", &DB::AddIgnoreItem)
        .StaticMethod("Log", [](const std::string& m) { DB::Log(m); })
        .StaticMethod("Log", [](const std::string& m, int32_t c) { DB::Log(m, c); })
        .StaticMethod("LogWarning", [](const std::string& m) { DB::LogWarning(m); })
        .StaticMethod("LogWarning", [](const std::string& m, int32_t c) { DB::LogWarning(m, c); })
        .StaticMethod("LogError", [](const std::string& m) { DB::LogError(m); })
        .StaticMethod("LogError", [](const std::string& m, int32_t c) { DB::LogError(m, c); })
        .StaticMethod("getInstance", &DB::getInstance)
        .StaticMethod("FilterLogType", &DB::FilterLogType)
        .StaticMethod("EnableDebug", &DB::EnableDebug)
        .StaticField("HTTP_COUNT_MAX", &DB::HTTP_COUNT_MAX)
        .StaticField("HTTP_INTERVAL", &DB::HTTP_INTERVAL)
        .StaticField("IsActive", &DB::IsActive)
        .StaticField("IsActiveHttp", &DB::IsActiveHttp);
}
