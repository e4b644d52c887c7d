/*
 * The variant that does not reach the SDK: its operations write a log line and ignore their data.
 * Since no SDK call is made, none of them leads to a ZebSDKCallback event.
 */
#include "system/platform/ZebSDKInterfaceDefault.h"

#include "system/platform/SDKPlatform.h"

namespace {
constexpr const char* kName = "SDKInterfaceDefault";
}  // namespace

// A missing key and an empty value both give an empty id; unlike BridgeChannelID, there is no
// fallback to SDKPlatform::ChannelID.
std::string ZebSDKInterfaceDefault::GetChannelID() { return GetLocalChannelID().value_or(""); }

void ZebSDKInterfaceDefault::Init() { Trace(kName, "Init"); }

void ZebSDKInterfaceDefault::Login() { Trace(kName, "Login"); }

void ZebSDKInterfaceDefault::Logout() { Trace(kName, "Logout"); }

void ZebSDKInterfaceDefault::QuitApplication() { Trace(kName, "QuitApplication"); }

void ZebSDKInterfaceDefault::CreateRole(const ZebExtraGameData& data) {
    (void)data;
    Trace(kName, "CreateRole");
}

void ZebSDKInterfaceDefault::UpdatePlayerInfo(const ZebExtraGameData& data) {
    (void)data;
    Trace(kName, "UpdatePlayerInfo");
}

void ZebSDKInterfaceDefault::UpdateLevel(const ZebExtraGameData& data) {
    (void)data;
    Trace(kName, "UpdateLevel");
}

void ZebSDKInterfaceDefault::Pay(const ZebParams& param) {
    (void)param;
    Trace(kName, "Pay");
}

void ZebSDKInterfaceDefault::OpenWeb(const ZebWebParams& param) {
    (void)param;
    Trace(kName, "OpenWeb", "param=ZebWebParams");
}

// Still reports the real platform value, and logs the query, which the Android and iOS variants do
// not.
int32_t ZebSDKInterfaceDefault::GetSDKPlatformType() {
    Trace(kName, "GetSDKPlatformType");
    return static_cast<int32_t>(SDKPlatform::CUR_PLATFORM);
}

void ZebSDKInterfaceDefault::AddMethod(const std::string& methodName, const std::string& param) {
    (void)methodName;
    // The parameter is the one piece of caller data this variant logs.
    Trace(kName, "AddMethod", "param=" + param);
}
