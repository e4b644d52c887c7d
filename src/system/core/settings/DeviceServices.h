#pragma once
// What the settings, the paths and the reports ask of the platform services
// built after core: the SDK facade's channel id, the Android version code and
// the device information. The platform layer implements it; the top of the
// system installs it at start.

#include <cstdint>
#include <string>

#include "engine/Service.h"

class DeviceServices : public engine::Service<DeviceServices> {
public:
    static constexpr const char* kServiceName = "DeviceServices";

    virtual std::string GetChannelID() = 0;    // ZebSDKInterface::GetChannelID
    virtual int32_t GetVersionCode() = 0;      // AndroidUtil::GetVersionCode
    virtual std::string GetDeviceID() = 0;     // PhoneInfo::GetDeviceID
    virtual std::string GetModel() = 0;        // PhoneInfo::GetModel
    virtual std::string GetAvailMemory() = 0;  // PhoneInfo::GetAvailMemory
    virtual std::string GetOS() = 0;           // PhoneInfo::GetOS

    // What these answer from the settings alone, for the platform layer's
    // own implementations:
    // the locally stored channel id of test builds, else the market number;
    static std::string SettingsChannelID();
    // the engine's device id on phones, else one generated once and kept in
    // the local setting "local_device_id" (outside the editor).
    static std::string SettingsDeviceID();
};
