/*
 * Finds a platform by its name in lower case, so names in the table must be lower case to match;
 * "nosdk" is not among them, because ParseConfig deals with that word before it asks here.
 */
#include "system/platform/SDKPlatformType.h"

#include <cctype>
#include <string>

std::optional<SDKPlatformType> SDKPlatformTypeFromName(std::string_view name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, SDKPlatformType> names[] = {
        {"quila", SDKPlatformType::quila},
        {"brenvo", SDKPlatformType::brenvo},
        {"without_sdk", SDKPlatformType::without_sdk},
        {"kelm", SDKPlatformType::kelm},
        {"pwxo", SDKPlatformType::pwxo},
        {"pwrux", SDKPlatformType::pwrux},
    };
    for (const auto& [n, t] : names) {
        if (lower == n) return t;
    }
    return std::nullopt;
}
