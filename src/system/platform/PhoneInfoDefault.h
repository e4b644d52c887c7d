#pragma once
// The variant of other machines: generated device id, wifi level 1, the
// rest empty.

#include "system/platform/PhoneInfo.h"

class PhoneInfoDefault : public PhoneInfo {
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
