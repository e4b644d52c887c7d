#pragma once
// SDK start-up, once per process: the test login settings, the bridge object
// with the native SDK, the shipped one-line configuration
// "<whole-package true|false> <platform|nosdk> [<channel> <market>]", the
// platform type, channel and market; then the receiver's OnInitSuc continues
// start-up inside the call. An empty or unusable line stops start-up there
// (one error line naming the file and what is wrong; no callback).

#include <cstdint>
#include <optional>
#include <string>

#include "system/platform/SDKPlatformType.h"

class SDKPlatform {
public:
    static SDKPlatformType CUR_PLATFORM;
    static bool IsPackageAll;
    static bool isInit;
    static std::string ChannelID;

    // Local setting that selects the plain-HTTP session check of old servers.
    static constexpr const char* key_session_check_http = "session_check_http";

    static void Init();
    // Records the session-check address of a login; always true.
    static bool analytical(const std::string& info);

    // The parsed line, or the reason it is unusable.
    struct Config {
        bool packageAll = false;
        SDKPlatformType platform = SDKPlatformType::none;
        std::optional<std::string> channel;
        std::optional<int32_t> market;
    };
    static std::optional<Config> ParseConfig(const std::string& line, std::string* error);

    // Back to process start.
    static void ResetForTests();
};
