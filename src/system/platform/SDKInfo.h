#pragma once
// Device state the SDK's messages fill in; read by the device information.

#include <cstdint>
#include <optional>
#include <string>

class SDKInfo {
public:
    static constexpr const char* NO_NET = "null";
    static constexpr const char* NET_WIFT = "wifi";
    static constexpr const char* NET_2G = "2g";
    static constexpr const char* NET_3G = "3g";
    static constexpr const char* NET_4G = "4g";

    static std::string netState;
    static std::optional<std::string> phoneModel;
    static std::optional<std::string> systemVersion;
    static std::optional<std::string> macAddress;
    static int32_t availMemory;
    static int32_t totalMemory;  // the engine's system memory, MB
    static int32_t batteryLevel;
    static int32_t wifiLevel;

    // "model~system~mac~availMemory[~deviceId]": false, and nothing stored,
    // for fewer than four fields or a memory field that is no integer. A
    // fifth field is the device identifier (ServerConfig::IMEI).
    static bool SetPhoneInfo(const std::string& phoneInfo);
    // batteryLevel from the device, where the platform tells it; a failing
    // read is logged and leaves it as it was.
    static void ReadBatteryLevel();

    static void ResetForTests();
};
