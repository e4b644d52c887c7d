/*
 * Publishes GameProfiler to Lua under its own name, with the switchable component as its base.
 * Thresholds, run lengths, event names and switches are bound as plain fields, so a script writes
 * straight into the members the native code holds, while the computed readings go through getters.
 * The static Instance gives scripts their way to the component.
 */
#include "system/tools/GameProfiler_lua.h"

#include <vector>

#include "script/Class.h"
#include "system/tools/GameProfiler.h"

void RegisterGameProfiler(lua_State* L) {
    using G = GameProfiler;
    script::Class<G>(L, "GameProfiler")
        .Base<engine::SwitchableComponent>()
        .StaticField("Instance", &G::Instance)
        .Constant("UNIT_MEM", G::UNIT_MEM)
        .Field("LOG_FILE_PATH", &G::LOG_FILE_PATH)
        .Field("FPS_LIMIT_FIRST", &G::FPS_LIMIT_FIRST)
        .Field("FPS_LIMIT_FIRST_TIME", &G::FPS_LIMIT_FIRST_TIME)
        .Field("FPS_LIMIT_SECOND", &G::FPS_LIMIT_SECOND)
        .Field("FPS_LIMIT_SECOND_TIME", &G::FPS_LIMIT_SECOND_TIME)
        .Field("eventFirst", &G::eventFirst)
        .Field("eventSecond", &G::eventSecond)
        .Field("isStartListener", &G::isStartListener)
        .Field("isEnergyCons", &G::isEnergyCons)
        .Field("isOpenRecord", &G::isOpenRecord)
        .Field("isOpenGUI", &G::isOpenGUI)
        .Field("fontSizeFps", &G::fontSizeFps)
        .Field("fontSizeLog", &G::fontSizeLog)
        .Field("pingTime", &G::pingTime)
        .Field("LOG_LIST_MAX", &G::LOG_LIST_MAX)
        .Property("LogDropped", &G::LogDropped)
        .Property("FPS", &G::FPS)
        .Property("FPS_F2", &G::FPS_F2)
        .Property("FPS_INT", &G::FPS_INT)
        .StaticMethod("GetPlayerCount",
                      [] {
                          // The fixed two-element array is copied into a vector with its order
                          // kept, so the script receives the pair as one list.
                          const auto c = G::GetPlayerCount();
                          return std::vector<int32_t>(c.begin(), c.end());
                      })
        .StaticMethod("GetBattery", &G::GetBattery)
        .StaticMethod("GetWifi", &G::GetWifi)
        .StaticMethod("size2string", &G::size2string)
        .Method("CheckPing", &G::CheckPing);
}
