/*
 * Sends most operations to the shared Bridge helpers, which call the SDK and then log. OpenWeb and
 * QuitApplication write their log line and do nothing else, while GetChannelID and
 * GetSDKPlatformType return a value without a line of their own.
 */
#include "system/platform/ZebSDKInterfaceAndroid.h"

#include "system/platform/SDKInterface.h"
#include "system/platform/SDKPlatform.h"

namespace {
// Log lines carry this name, which differs from the class name; search the log for it.
constexpr const char* kName = "SDKInterfaceAndroid";
}  // namespace

// A non-empty id from the local settings wins over the platform's.
std::string ZebSDKInterfaceAndroid::GetChannelID() { return BridgeChannelID(); }

void ZebSDKInterfaceAndroid::Init() { BridgeInit(kName); }

void ZebSDKInterfaceAndroid::Login() { BridgeLogin(kName); }

void ZebSDKInterfaceAndroid::Logout() { BridgeLogout(kName); }

void ZebSDKInterfaceAndroid::CreateRole(const ZebExtraGameData& data) { BridgeCreateRole(kName, data); }

void ZebSDKInterfaceAndroid::UpdatePlayerInfo(const ZebExtraGameData& data) { BridgeUpdatePlayerInfo(kName, data); }

void ZebSDKInterfaceAndroid::UpdateLevel(const ZebExtraGameData& data) { BridgeUpdateLevel(kName, data); }

void ZebSDKInterfaceAndroid::Pay(const ZebParams& param) { BridgePay(kName, param); }

void ZebSDKInterfaceAndroid::OpenWeb(const ZebWebParams& param) {
    (void)param;
    Trace(kName, "OpenWeb", "param=ZebWebParams");
}

// The application keeps running after this call.
void ZebSDKInterfaceAndroid::QuitApplication() { Trace(kName, "QuitApplication"); }

int32_t ZebSDKInterfaceAndroid::GetSDKPlatformType() { return static_cast<int32_t>(SDKPlatform::CUR_PLATFORM); }

void ZebSDKInterfaceAndroid::AddMethod(const std::string& methodName, const std::string& param) {
    BridgeAddMethod(kName, methodName, param);
}
