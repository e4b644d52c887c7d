#pragma once
// What core asks of the platform services built after it (the SDK facade's
// channel id, the Android version code, the device information). The
// platform subsystem fills these slots when it starts; until then each one
// answers with the least behaviour core can give on its own.

#include <cstdint>
#include <functional>
#include <string>

class PlatformServices {
public:
    using TextFn = std::function<std::string()>;
    using IntFn = std::function<int32_t()>;

    // ZebSDKInterface::GetChannelID.
    static void SetChannelID(TextFn fn);
    static std::string GetChannelID();
    // AndroidUtil::GetVersionCode.
    static void SetVersionCode(IntFn fn);
    static int32_t GetVersionCode();
    // PhoneInfo::GetDeviceID, GetModel, GetAvailMemory, GetOS.
    static void SetDeviceID(TextFn fn);
    static std::string GetDeviceID();
    static void SetModel(TextFn fn);
    static std::string GetModel();
    static void SetAvailMemory(TextFn fn);
    static std::string GetAvailMemory();
    static void SetOS(TextFn fn);
    static std::string GetOS();

    // Back to the defaults (tests).
    static void Reset();

    // The defaults themselves, for a filler that only adds to them.
    static std::string DefaultChannelID();
    static std::string DefaultDeviceID();
};
