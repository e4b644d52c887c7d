/*
 * Turns script answers about the current role into C++ texts and integers. The plain text getters
 * and the Try methods share TryText; the plain ones drop its flag, so a missing answer reads as an
 * empty text there. Integers take their own path through Int.
 */
#include "system/core/settings/RoleData.h"

#include "system/core/settings/ScriptQuery.h"
#include "system/core/util/UtilObject.h"

namespace {
// Leaves out untouched when the answer is none, so a value the caller put there survives a false
// return. True can still come with an empty text.
bool TryText(const char* fn, std::string& out) {
    script::Value v = ScriptQuery::CallFunctionByName(fn);
    if (v.IsNone()) return false;
    out = ScriptQuery::TextOf(v);
    return true;
}
std::string Text(const char* fn) {
    std::string s;
    TryText(fn, s);
    return s;
}
int32_t Int(const char* fn, std::vector<script::Value> args = {}) {
    return UtilObject::ToInt32(ScriptQuery::CallFunctionByName(fn, args));
}
}  // namespace

std::string RoleData::roleId() { return Text("ava_myself.GetUid"); }
std::string RoleData::nickname() { return Text("ava_myself.GetName"); }
int32_t RoleData::level() { return Int("ava_myself.GetZSLevelAndLevel"); }
int32_t RoleData::gold() { return Int("biz_money.getMoney", {script::Value(1)}); }
int32_t RoleData::vip() { return Int("ava_myself.GetVIP"); }
std::string RoleData::factionName() { return Text("ava_myself.GetGuildName"); }
bool RoleData::TryRoleId(std::string& out) { return TryText("ava_myself.GetUid", out); }
bool RoleData::TryNickname(std::string& out) { return TryText("ava_myself.GetName", out); }
bool RoleData::TryFactionName(std::string& out) { return TryText("ava_myself.GetGuildName", out); }
