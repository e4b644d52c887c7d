/*
 * Offers device strings and numbers through static calls over one shared set of values; the
 * setters check no range.
 */
#pragma once

#include <string>

namespace engine {

// Device figures; settable so tests can play any device.
class DeviceFacts {
public:
    // Refers to the stored string itself, so a later set or Reset changes what it reads; copy it
    // to keep the value.
    static const std::string& GetDeviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& v);
    static const std::string& GetDeviceModel();
    static void SetDeviceModel(const std::string& v);
    static const std::string& GetDeviceName();
    static void SetDeviceName(const std::string& v);
    static const std::string& GetOperatingSystem();
    static void SetOperatingSystem(const std::string& v);
    static int GetSystemMemorySize();  // megabytes
    static void SetSystemMemorySize(int mb);
    static int GetGraphicsMemorySize();
    static void SetGraphicsMemorySize(int mb);
    static int GetProcessorCount();
    static void SetProcessorCount(int n);

    static void Reset();
};

}  // namespace engine
