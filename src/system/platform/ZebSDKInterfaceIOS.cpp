/*
 * Does the same work as the Android variant through the same Bridge helpers; the two differ in the
 * name they log. A change to shared behaviour therefore belongs in ZebSDKInterface, not here.
 */
#include "system/platform/ZebSDKInterfaceIOS.h"

#include "system/platform/SDKInterface.h"
#include "system/platform/SDKPlatform.h"

namespace {
// Passed to each helper and Trace call, so the log tells which variant ran.
constexpr const char* kName = "SDKInterfaceIOS";
}  // namespace

std::string ZebSDKInterfaceIOS::GetChannelID() { return BridgeChannelID(); }

void ZebSDKInterfaceIOS::Init() { BridgeInit(kName); }

void ZebSDKInterfaceIOS::Login() { BridgeLogin(kName); }

void ZebSDKInterfaceIOS::Logout() { BridgeLogout(kName); }

void ZebSDKInterfaceIOS::CreateRole(const ZebExtraGameData& data) { BridgeCreateRole(kName, data); }

void ZebSDKInterfaceIOS::UpdatePlayerInfo(const ZebExtraGameData& data) { BridgeUpdatePlayerInfo(kName, data); }

void ZebSDKInterfaceIOS::UpdateLevel(const ZebExtraGameData& data) { BridgeUpdateLevel(kName, data); }

void ZebSDKInterfaceIOS::Pay(const ZebParams& param) { BridgePay(kName, param); }

// The record is not read, so the line holds a fixed text instead of its url or size.
void ZebSDKInterfaceIOS::OpenWeb(const ZebWebParams& param) {
    (void)param;
    Trace(kName, "OpenWeb", "param=ZebWebParams");
}

void ZebSDKInterfaceIOS::QuitApplication() { Trace(kName, "QuitApplication"); }

// The enumeration value goes out as a plain number, so renumbering it changes what callers
// receive.
int32_t ZebSDKInterfaceIOS::GetSDKPlatformType() { return static_cast<int32_t>(SDKPlatform::CUR_PLATFORM); }

void ZebSDKInterfaceIOS::AddMethod(const std::string& methodName, const std::string& param) {
    BridgeAddMethod(kName, methodName, param);
}
