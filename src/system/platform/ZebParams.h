#pragma once
// The payment record the scripts fill in for ZebSDKInterface::Pay. Texts
// the scripts leave unset are none (sent as JSON null).

#include <cstdint>
#include <optional>
#include <string>

class ZebParams {
public:
    std::optional<std::string> productId;
    std::optional<std::string> productName;
    std::optional<std::string> productDesc;
    int32_t price = 0;
    int32_t ratio = 0;
    int32_t getNum = 0;
    int32_t coinNum = 0;
    std::optional<std::string> serverId;
    std::optional<std::string> serverName;
    std::optional<std::string> roleId;
    std::optional<std::string> roleName;
    int32_t roleLevel = 0;
    std::optional<std::string> vip;
    std::optional<std::string> guild;
    int64_t balance = 0;
    std::optional<std::string> orderID;
    int32_t orderType = 0;
    std::optional<std::string> extension;
};
