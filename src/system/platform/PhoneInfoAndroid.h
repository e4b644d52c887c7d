#pragma once
// The variant this client makes: the Android services and the values the
// SDK's messages stored.

#include "system/platform/PhoneInfo.h"

class PhoneInfoAndroid : public PhoneInfo {
public:
    std::string GetDeviceID() override;
    std::string GetModel() override;
    std::string GetNetworkCode() override;
    std::string GetNetworkType() override;
    int32_t GetWifiLevel() override;
    std::string GetResolution() override;
    std::string GetOS() override;
    std::string GetTotalMemory() override;
    std::string GetAvailMemory() override;
    std::string GetProvidersName() override;
    std::string GetAddressIP() override;
    std::string GetUuid() override;
};
