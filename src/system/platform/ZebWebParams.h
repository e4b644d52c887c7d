#pragma once
// The web-page record of ZebSDKInterface::OpenWeb.

#include <cstdint>
#include <optional>
#include <string>

class ZebWebParams {
public:
    std::optional<std::string> url;
    std::optional<std::string> caption;
    int32_t width = 0;
    int32_t height = 0;
};
