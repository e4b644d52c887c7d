#pragma once
// What the hot update asks of the platform layer built after it: the SDK
// platform's channel number, the device's network type and the system's
// browser. The top of the system implements and installs it at start.

#include <cstdint>
#include <string>

#include "engine/Service.h"

class HotfixServices : public engine::Service<HotfixServices> {
public:
    static constexpr const char* kServiceName = "HotfixServices";

    virtual int32_t GetChannelNumber() = 0;                // SDKPlatform::CUR_PLATFORM
    virtual std::string GetNetworkType() = 0;              // PhoneInfo::GetNetworkType ("WIFI", ...)
    virtual void OpenURL(const std::string& address) = 0;  // the system's browser
};
