/*
 * Answers the device questions through iosUtil for the id, model and system, through SDKInfo and
 * ServerConfig for stored values, and through the base class helpers for network, screen and
 * address. Memory sizes and wifi level are whatever SDKInfo holds at the moment of the call, not a
 * fresh measurement.
 */
#include "system/platform/PhoneInfoIOS.h"

#include "system/core/settings/ServerConfig.h"
#include "system/platform/iosUtil.h"
#include "system/platform/SDKInfo.h"

namespace {
constexpr const char* kName = "PhoneInfoIOS";

// The engine's identifier, else the generated one: never empty.
std::string DeviceID() {
    // The fallback keeps its id in the local store outside the editor, so later calls then get the
    // same one.
    std::string id = iosUtil::GetDeviceUID();
    return id.empty() ? PhoneInfo::GenDeviceID() : id;
}
}  // namespace

std::string PhoneInfoIOS::GetDeviceID() { return Trace(kName, "GetDeviceID", DeviceID()); }
std::string PhoneInfoIOS::GetModel() { return Trace(kName, "GetModel", iosUtil::GetDeviceModel()); }
std::string PhoneInfoIOS::GetNetworkCode() { return Trace(kName, "GetNetworkCode", std::string()); }
std::string PhoneInfoIOS::GetNetworkType() { return Trace(kName, "GetNetworkType", NetworkTypeWord()); }
int32_t PhoneInfoIOS::GetWifiLevel() { return Trace(kName, "GetWifiLevel", SDKInfo::wifiLevel); }
std::string PhoneInfoIOS::GetResolution() { return Trace(kName, "GetResolution", ScreenText()); }
std::string PhoneInfoIOS::GetOS() { return Trace(kName, "GetOS", iosUtil::GetOperatingSystem()); }
std::string PhoneInfoIOS::GetTotalMemory() {
    return Trace(kName, "GetTotalMemory", std::to_string(SDKInfo::totalMemory));
}
std::string PhoneInfoIOS::GetAvailMemory() {
    return Trace(kName, "GetAvailMemory", std::to_string(SDKInfo::availMemory));
}
// Logged under the name GetNetworkCode, since the call is passed on to it.
std::string PhoneInfoIOS::GetProvidersName() { return GetNetworkCode(); }
std::string PhoneInfoIOS::GetAddressIP() { return LastOwnIPv4(); }
std::string PhoneInfoIOS::GetUuid() { return Trace(kName, "GetUuid", ServerConfig::IMEI); }
