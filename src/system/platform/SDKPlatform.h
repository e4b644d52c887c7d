#pragma once
// The platform SDK layer: once per process it fills the test login settings,
// reads the shipped one-line SDK configuration ("/txt/sdkConfig.txt" below
// the read-only data folder, else the text resource "txt/sdkConfig"), fixes
// the platform type, channel and market, and reports the SDK as initialised.
// A later call, or a missing configuration line, reports nothing.

#include <cstdint>
#include <string>

#include "system/platform/SDKPlatformType.h"

class SDKPlatform {
public:
    static SDKPlatformType CUR_PLATFORM;
    static bool IsPackageAll;
    static bool isInit;
    static std::string ChannelID;
    static std::string sdkConfig;  // the line as read

    static void Init();
    // The configuration line, or empty when neither the file nor the resource has one.
    static std::string ReadConfigLine();

    // Back to the class-start values (tests: "once per process").
    static void ResetForTests();
};
