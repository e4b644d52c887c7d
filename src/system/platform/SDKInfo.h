#pragma once
// Device figures the native SDK reports.

#include <cstdint>
#include <string>

class SDKInfo {
public:
    static int32_t availMemory;
    // ServerConfig IMEI = the fifth "~"-separated field of the phone information.
    static void SetPhoneInfo(const std::string& info);
};
