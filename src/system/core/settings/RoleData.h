#pragma once
// The current role's values, asked from the scripts anew on every read.
// The text queries also come in a Try form that tells "the script gave
// nothing" apart from an empty text, for callers that must drop a report.

#include <cstdint>
#include <string>

class RoleData {
public:
    static std::string roleId();       // "ava_myself.GetUid"
    static std::string nickname();     // "ava_myself.GetName"
    static int32_t level();            // "ava_myself.GetZSLevelAndLevel"
    static int32_t gold();             // "biz_money.getMoney" with 1
    static int32_t vip();              // "ava_myself.GetVIP"
    static std::string factionName();  // "ava_myself.GetGuildName"

    static bool TryRoleId(std::string& out);
    static bool TryNickname(std::string& out);
    static bool TryFactionName(std::string& out);
};
