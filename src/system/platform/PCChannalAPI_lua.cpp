/*
 * Exposes the hall channel to Lua under the C++ method names, with GetInstance as the static way
 * in.
 */
#include "system/platform/PCChannalAPI_lua.h"

#include "script/Class.h"
#include "system/platform/PCChannalAPI.h"

void RegisterPCChannalAPI(lua_State* L) {
    using P = PCChannalAPI;
    // The base given here is engine::SwitchableComponent, so this chain does not export the HTTP
    // and scrambling helpers of PCChannalBase. Update and BuildReport are left out too. Scripts
    // find methods by these strings, so changing one breaks its callers.
    script::Class<P>(L, "PCChannalAPI")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("GetInstance", &P::GetInstance)
        .Method("Init", &P::Init)
        .Method("StartUp", &P::StartUp)
        .Method("Login", &P::Login)
        .Method("LoginOut", &P::LoginOut)
        .Method("Pay", &P::Pay)
        .Method("BuyGood", &P::BuyGood)
        .Method("OpenVip", &P::OpenVip)
        .Method("OpenWeb", &P::OpenWeb)
        .Method("CreateRole", &P::CreateRole)
        .Method("UpdatePlayerInfo", &P::UpdatePlayerInfo)
        .Method("UpdateLevel", &P::UpdateLevel)
        .Method("QuitApplication", &P::QuitApplication)
        .Method("ReportingData", &P::ReportingData)
        .Method("ReportingDataRunner", &P::ReportingDataRunner)
        .Method("XoReplaceBadWord", &P::XoReplaceBadWord)
        .Method("CPSReportingLevel", &P::CPSReportingLevel)
        .Method("CPSReportingDot", &P::CPSReportingDot)
        .Method("ReconnectMsgHandler", &P::ReconnectMsgHandler);
}
