/*
 * Gives fixed answers where no device service is asked: the id comes from GenDeviceID, the address
 * from LastOwnIPv4, and the other operations return an empty text or the constant wifi level. The
 * answers still go through Trace, except the address, so the log shows which variant replied.
 */
#include "system/platform/PhoneInfoDefault.h"

namespace {
constexpr const char* kName = "PhoneInfoDefault";
}  // namespace

std::string PhoneInfoDefault::GetDeviceID() { return Trace(kName, "GetDeviceID", GenDeviceID()); }
std::string PhoneInfoDefault::GetModel() { return Trace(kName, "GetModel", std::string()); }
std::string PhoneInfoDefault::GetNetworkCode() { return Trace(kName, "GetNetworkCode", std::string()); }
std::string PhoneInfoDefault::GetNetworkType() { return Trace(kName, "GetNetworkType", std::string()); }
// The int literal selects the number overload of Trace, which logs "1" and returns the int.
int32_t PhoneInfoDefault::GetWifiLevel() { return Trace(kName, "GetWifiLevel", 1); }
std::string PhoneInfoDefault::GetResolution() { return Trace(kName, "GetResolution", std::string()); }
std::string PhoneInfoDefault::GetOS() { return Trace(kName, "GetOS", std::string()); }
std::string PhoneInfoDefault::GetTotalMemory() { return Trace(kName, "GetTotalMemory", std::string()); }
std::string PhoneInfoDefault::GetAvailMemory() { return Trace(kName, "GetAvailMemory", std::string()); }
std::string PhoneInfoDefault::GetProvidersName() { return GetNetworkCode(); }
std::string PhoneInfoDefault::GetAddressIP() { return LastOwnIPv4(); }
std::string PhoneInfoDefault::GetUuid() { return Trace(kName, "GetUuid", std::string()); }
