/*
 * Overrides each pure virtual operation of PhoneInfo, which makes the class concrete so that it
 * can be constructed; it adds no state of its own.
 */
#pragma once
// The iPhone variant: as the Android one, through iosUtil.

#include "system/platform/PhoneInfo.h"

class PhoneInfoIOS : public PhoneInfo {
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
