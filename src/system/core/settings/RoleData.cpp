#include "system/core/settings/RoleData.h"

#include "system/core/settings/Lenient.h"
#include "system/core/settings/ScriptQuery.h"

namespace {
bool TryText(const char* fn, std::string& out) {
    ScriptValue v = ScriptQuery::CallFunctionByName(fn);
    if (v.IsNone()) return false;
    out = v.ToText();
    return true;
}
std::string Text(const char* fn) {
    std::string s;
    TryText(fn, s);
    return s;
}
int32_t Int(const char* fn, std::vector<ScriptValue> args = {}) {
    return Lenient::ToInt32(ScriptQuery::CallFunctionByName(fn, args));
}
}  // namespace

std::string RoleData::roleId() { return Text("ava_myself.GetUid"); }
std::string RoleData::nickname() { return Text("ava_myself.GetName"); }
int32_t RoleData::level() { return Int("ava_myself.GetZSLevelAndLevel"); }
int32_t RoleData::gold() { return Int("biz_money.getMoney", {ScriptValue::Number(1)}); }
int32_t RoleData::vip() { return Int("ava_myself.GetVIP"); }
std::string RoleData::factionName() { return Text("ava_myself.GetGuildName"); }
bool RoleData::TryRoleId(std::string& out) { return TryText("ava_myself.GetUid", out); }
bool RoleData::TryNickname(std::string& out) { return TryText("ava_myself.GetName", out); }
bool RoleData::TryFactionName(std::string& out) { return TryText("ava_myself.GetGuildName", out); }
