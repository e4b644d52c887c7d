/*
 * Forwards the facade's calls on Windows to the Bridge helpers, which get kName as their tag where
 * they take one. Web pages, quitting and added methods have no Bridge helper here and end in a
 * Trace call. The class keeps no state of its own in this code, so its methods set no order of
 * calls.
 */
#include "system/platform/ZebSDKInterfaceWindows.h"

#include "system/platform/SDKInterface.h"
#include "system/platform/SDKPlatform.h"

namespace {
constexpr const char* kName = "SDKInterfaceWindows";
}  // namespace

std::string ZebSDKInterfaceWindows::GetChannelID() { return BridgeChannelID(); }

void ZebSDKInterfaceWindows::Init() { BridgeInit(kName); }

void ZebSDKInterfaceWindows::Login() { BridgeLogin(kName); }

void ZebSDKInterfaceWindows::Logout() { BridgeLogout(kName); }

void ZebSDKInterfaceWindows::CreateRole(const ZebExtraGameData& data) { BridgeCreateRole(kName, data); }

void ZebSDKInterfaceWindows::UpdatePlayerInfo(const ZebExtraGameData& data) { BridgeUpdatePlayerInfo(kName, data); }

void ZebSDKInterfaceWindows::UpdateLevel(const ZebExtraGameData& data) { BridgeUpdateLevel(kName, data); }

void ZebSDKInterfaceWindows::Pay(const ZebParams& param) { BridgePay(kName, param); }

void ZebSDKInterfaceWindows::OpenWeb(const ZebWebParams& param) {
    // SDKInterface::OpenWeb runs first, while the argument is built, and its returned text is what
    // gets traced. Dropping the trace line would drop that call too.
    Trace(kName, "OpenWeb", "param=" + SDKInterface::OpenWeb(param));
}

void ZebSDKInterfaceWindows::QuitApplication() { Trace(kName, "QuitApplication"); }

int32_t ZebSDKInterfaceWindows::GetSDKPlatformType() { return static_cast<int32_t>(SDKPlatform::CUR_PLATFORM); }

void ZebSDKInterfaceWindows::AddMethod(const std::string& methodName, const std::string& param) {
    (void)methodName;
    // Only param goes into the traced text; the method name is discarded.
    Trace(kName, "AddMethod", "param=" + param);
}
