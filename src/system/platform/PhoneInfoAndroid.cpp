/*
 * Answers the device questions from three sources: AndroidUtil for the id, model and system,
 * SDKInfo and ServerConfig for values stored earlier, and the base class helpers for network,
 * screen and address. The stored values are read at each call, so an answer given before
 * SDKInfo::SetPhoneInfo has run shows the initial ones, such as 0 for the memory sizes.
 */
#include "system/platform/PhoneInfoAndroid.h"

#include "system/core/settings/ServerConfig.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/SDKInfo.h"

namespace {
constexpr const char* kName = "PhoneInfoAndroid";

// The engine's identifier, else the generated one: never empty.
std::string DeviceID() {
    std::string id = AndroidUtil::GetDeviceUID();
    return id.empty() ? PhoneInfo::GenDeviceID() : id;
}
}  // namespace

std::string PhoneInfoAndroid::GetDeviceID() { return Trace(kName, "GetDeviceID", DeviceID()); }
std::string PhoneInfoAndroid::GetModel() { return Trace(kName, "GetModel", AndroidUtil::GetDeviceModel()); }
std::string PhoneInfoAndroid::GetNetworkCode() { return Trace(kName, "GetNetworkCode", std::string()); }
std::string PhoneInfoAndroid::GetNetworkType() { return Trace(kName, "GetNetworkType", NetworkTypeWord()); }
int32_t PhoneInfoAndroid::GetWifiLevel() { return Trace(kName, "GetWifiLevel", SDKInfo::wifiLevel); }
std::string PhoneInfoAndroid::GetResolution() { return Trace(kName, "GetResolution", ScreenText()); }
std::string PhoneInfoAndroid::GetOS() { return Trace(kName, "GetOS", AndroidUtil::GetOperatingSystem()); }
std::string PhoneInfoAndroid::GetTotalMemory() {
    return Trace(kName, "GetTotalMemory", std::to_string(SDKInfo::totalMemory));
}
std::string PhoneInfoAndroid::GetAvailMemory() {
    return Trace(kName, "GetAvailMemory", std::to_string(SDKInfo::availMemory));
}
// Goes through GetNetworkCode, so the log line it leaves carries that operation's name.
std::string PhoneInfoAndroid::GetProvidersName() { return GetNetworkCode(); }
// Returned without Trace, so no log line is written here.
std::string PhoneInfoAndroid::GetAddressIP() { return LastOwnIPv4(); }
std::string PhoneInfoAndroid::GetUuid() { return Trace(kName, "GetUuid", ServerConfig::IMEI); }
