/*
 * Publishes the channel class to Lua under the name GameRuxChannelAPI, so that scripts can fetch
 * the one instance and then start it up, log in, pay and report.
 */
#include "system/platform/GameRuxChannelAPI_lua.h"

#include "script/Class.h"
#include "system/platform/GameRuxChannelAPI.h"

void RegisterGameRuxChannelAPI(lua_State* L) {
    using G = GameRuxChannelAPI;
    // Scripts know the methods by these strings, so a C++ method can be renamed without touching
    // them as long as its string stays.
    script::Class<G>(L, "GameRuxChannelAPI")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("GetInstance", &G::GetInstance)
        .Method("Init", &G::Init)
        .Method("StartUp", &G::StartUp)
        .Method("Login", &G::Login)
        .Method("LoginOut", &G::LoginOut)
        .Method("Pay", &G::Pay)
        .Method("SetSeverAlias", &G::SetSeverAlias)
        .Method("CreateRole", &G::CreateRole)
        .Method("UpdatePlayerInfo", &G::UpdatePlayerInfo)
        .Method("UpdateLevel", &G::UpdateLevel)
        .Method("QuitApplication", &G::QuitApplication)
        .Method("IsClientLogin", &G::IsClientLogin)
        .Method("ReportingRoleInfo", &G::ReportingRoleInfo)
        .Method("ReqServerInfo", &G::ReqServerInfo)
        .Method("ReportingLog", &G::ReportingLog);
}
