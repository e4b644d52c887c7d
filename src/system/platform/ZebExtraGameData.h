#pragma once
// The role record the scripts fill in for the role reports (CreateRole,
// UpdatePlayerInfo, UpdateLevel). Texts left unset are none (JSON null).

#include <cstdint>
#include <optional>
#include <string>

class ZebExtraGameData {
public:
    std::optional<std::string> roleID;
    std::optional<std::string> roleName;
    int32_t roleLevel = 0;
    int32_t moneyNum = 0;
    int32_t vip = 0;
    std::optional<std::string> guild;
    int32_t serverID = 0;
    std::optional<std::string> serverName;
    std::optional<std::string> serverSTime;
    std::optional<std::string> roleCTime;
    std::optional<std::string> power;
};
