/*
 * Holds what the SDK variants share. Each Bridge helper makes the SDK call first and then writes
 * one warning line through Trace, under the name the variant passes in. Results of the operations
 * do not come back from here but through ZebSDKCallback.
 */
#include "system/platform/ZebSDKInterface.h"

#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/platform/SDKInterface.h"
#include "system/platform/SDKPlatform.h"
#include "system/platform/ZebSDKInterfaceAndroid.h"

// The static object lives until the process ends, so callers must not delete the pointer.
ZebSDKInterface* ZebSDKInterface::Instance() {
    static ZebSDKInterfaceAndroid facade;
    return &facade;
}

// The external test is checked first, so it wins over package type 1. An empty text means neither
// build applies, while none means the key has no value.
std::optional<std::string> ZebSDKInterface::GetLocalChannelID() {
    if (GlobalPath::external_test()) return GameData::getInstance()->GetLocalValue(GameData::key_external_channel_id);
    if (GlobalPath::package_type() == 1)
        return GameData::getInstance()->GetLocalValue(GameData::key_internal_channel_id);
    return std::string();
}

void ZebSDKInterface::Trace(const char* variant, const char* operation, const std::string& suffix) {
    // For example, "SDKInterfaceAndroid" and "Login" give "SDKInterfaceAndroid.Login() -------- ".
    DB::LogWarning(std::string(variant) + "." + operation + "() -------- " + suffix);
}

std::string ZebSDKInterface::BridgeChannelID() {
    std::optional<std::string> local = GetLocalChannelID();
    // None and empty are treated alike: both fall back to the platform's own channel id.
    if (local && !local->empty()) return *local;
    return SDKPlatform::ChannelID;
}

void ZebSDKInterface::BridgeInit(const char* variant) {
    SDKPlatform::Init();
    // Written after the call, here and in the other helpers, so a missing line means the call did
    // not return normally.
    Trace(variant, "Init");
}

void ZebSDKInterface::BridgeLogin(const char* variant) {
    SDKInterface::Login(std::nullopt);
    Trace(variant, "Login");
}

void ZebSDKInterface::BridgeLogout(const char* variant) {
    SDKInterface::LoginOut();
    Trace(variant, "Logout");
}

void ZebSDKInterface::BridgeCreateRole(const char* variant, const ZebExtraGameData& data) {
    // The line shows the summary the SDK call returns, not the record itself; the player, level
    // and pay reports do the same.
    const std::string summary = SDKInterface::CreateRole(data);
    Trace(variant, "CreateRole", "playerInfo=" + summary);
}

void ZebSDKInterface::BridgeUpdatePlayerInfo(const char* variant, const ZebExtraGameData& data) {
    DB::Log("tam=UpdatePlayerInfo(ZebExtraGameData data");
    const std::string summary = SDKInterface::UpdatePlayerInfo(data);
    Trace(variant, "UpdatePlayerInfo", "playerInfo=" + summary);
}

void ZebSDKInterface::BridgeUpdateLevel(const char* variant, const ZebExtraGameData& data) {
    const std::string summary = SDKInterface::UpdateLevel(data);
    Trace(variant, "UpdateLevel", "playerInfo=" + summary);
}

void ZebSDKInterface::BridgePay(const char* variant, const ZebParams& param) {
    const std::string summary = SDKInterface::Pay(param);
    Trace(variant, "Pay", "param=" + summary);
}

void ZebSDKInterface::BridgeAddMethod(const char* variant, const std::string& methodName, const std::string& param) {
    SDKInterface::AddMethod(methodName, param);
    // There is no summary here: the parameter is logged as passed, without the method name.
    Trace(variant, "AddMethod", "param=" + param);
}
