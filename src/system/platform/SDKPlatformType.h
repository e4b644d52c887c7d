#pragma once
// The SDK platform numbers; the configuration line names one of them.

#include <cstdint>
#include <optional>
#include <string_view>

enum class SDKPlatformType : int32_t {
    none = 0,
    quila = 1,
    brenvo = 2,
    without_sdk = 100,
    kelm = 101,
    pwxo = 302,
    pwrux = 304,
};

// The member named (case ignored), or none.
std::optional<SDKPlatformType> SDKPlatformTypeFromName(std::string_view name);
