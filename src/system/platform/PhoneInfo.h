#pragma once
// Device information for the reports, the hot update and the scripts. One
// object per process, always the Android variant in this client; the others
// are built and exported. Every variant operation but GetProvidersName and
// GetAddressIP writes a warning line "<variant>.<operation>() -------- <value>".

#include <cstdint>
#include <string>

class PhoneInfo {
public:
    virtual ~PhoneInfo() = default;

    static PhoneInfo* Instance();

    virtual std::string GetDeviceID() = 0;
    virtual std::string GetModel() = 0;
    virtual std::string GetNetworkCode() = 0;
    virtual std::string GetNetworkType() = 0;
    virtual int32_t GetWifiLevel() = 0;
    virtual std::string GetResolution() = 0;
    virtual std::string GetOS() = 0;
    virtual std::string GetTotalMemory() = 0;
    virtual std::string GetAvailMemory() = 0;
    virtual std::string GetProvidersName() = 0;
    virtual std::string GetAddressIP() = 0;
    virtual std::string GetUuid() = 0;

    // The id kept under "local_device_id", else a new one (MD5 of the time
    // and a random number, 32 lower-case hex digits), kept outside the editor.
    static std::string GenDeviceID();

    static constexpr const char* key_local_device_id = "local_device_id";

protected:
    static std::string Trace(const char* variant, const char* operation, const std::string& value);
    static int32_t Trace(const char* variant, const char* operation, int32_t value);
    // What the phone variants share: the engine's reachability as a word,
    // the screen as "<w>*<h>", the last IPv4 address of the own host name.
    static std::string NetworkTypeWord();
    static std::string ScreenText();
    static std::string LastOwnIPv4();
};
