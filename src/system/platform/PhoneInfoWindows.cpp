/*
 * Repeats the fixed answers of the default variant under its own name in the log: a generated id,
 * a constant wifi level, the resolved host address and empty texts for the rest. Nothing is read
 * from SDKInfo, so values stored there have no effect on this variant.
 */
#include "system/platform/PhoneInfoWindows.h"

namespace {
constexpr const char* kName = "PhoneInfoWindows";
}  // namespace

// Outside the editor the first call saves the id, and later calls return that kept one.
std::string PhoneInfoWindows::GetDeviceID() { return Trace(kName, "GetDeviceID", GenDeviceID()); }
std::string PhoneInfoWindows::GetModel() { return Trace(kName, "GetModel", std::string()); }
std::string PhoneInfoWindows::GetNetworkCode() { return Trace(kName, "GetNetworkCode", std::string()); }
std::string PhoneInfoWindows::GetNetworkType() { return Trace(kName, "GetNetworkType", std::string()); }
int32_t PhoneInfoWindows::GetWifiLevel() { return Trace(kName, "GetWifiLevel", 1); }
std::string PhoneInfoWindows::GetResolution() { return Trace(kName, "GetResolution", std::string()); }
std::string PhoneInfoWindows::GetOS() { return Trace(kName, "GetOS", std::string()); }
std::string PhoneInfoWindows::GetTotalMemory() { return Trace(kName, "GetTotalMemory", std::string()); }
std::string PhoneInfoWindows::GetAvailMemory() { return Trace(kName, "GetAvailMemory", std::string()); }
std::string PhoneInfoWindows::GetProvidersName() { return GetNetworkCode(); }
std::string PhoneInfoWindows::GetAddressIP() { return LastOwnIPv4(); }
std::string PhoneInfoWindows::GetUuid() { return Trace(kName, "GetUuid", std::string()); }
