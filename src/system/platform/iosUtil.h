#pragma once
// The iPhone's device services: constants where the phone tells nothing
// here, the engine's values otherwise.

#include <cstdint>
#include <string>

class iosUtil {
public:
    static float GetBatteryLevel() { return 0.0f; }
    static int64_t GetAvailableMemory() { return 0; }
    static int64_t GetCurProgressUsedMemory() { return 0; }
    static int64_t GetTotalMemory() { return 0; }
    static std::string GetDeviceUID();
    static std::string GetDeviceModel();
    static std::string GetDeviceName();
    static int32_t GetDeviceType();
    static std::string GetOperatingSystem();
    static int32_t GetNetworkReachability();
};
