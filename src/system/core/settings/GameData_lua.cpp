/*
 * Registers the settings store with a Lua state, so that scripts work on the same single object as
 * the C++ code. Most members are bound directly. Save goes through a raw Lua function instead,
 * because its value may have one of several Lua types and must become a JSON value before
 * GameData::Save can store it. Scripts read it back as text through GetLocalValue.
 */
#include "system/core/settings/GameData_lua.h"

#include <cmath>

#include "script/Class.h"
#include "system/core/settings/GameData.h"

namespace {

// Save(key, value): texts, booleans and numbers as the script gave them;
// integral numbers are kept as integers so they read back without a fraction.
int SaveFromScript(lua_State* L) {
    GameData* self = script::Stack<GameData*>::Check(L, 1);
    size_t len = 0;
    const char* key = luaL_checklstring(L, 2, &len);
    GameData::Dictionary value;
    // lua_type reports the actual type without Lua's string-number coercion, so the text "12" is
    // stored as text and the number 12 as a number.
    switch (lua_type(L, 3)) {
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, 3, &n);
            value = std::string(s, n);
            break;
        }
        case LUA_TBOOLEAN:
            value = lua_toboolean(L, 3) != 0;
            break;
        case LUA_TNUMBER: {
            double d = lua_tonumber(L, 3);
            // 9.0e15 lies just below 2^53, so every whole number that passes is exact in a double
            // and fits int64_t. 3.0 is stored as 3, while 2.5 and 1e16 stay doubles. The isfinite
            // test comes first because infinity equals its own floor.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
                value = static_cast<int64_t>(d);
            else
                value = d;
            break;
        }
        // A nil or missing value stores JSON null under the key; removing the key is Delete's
        // work.
        case LUA_TNIL:
        case LUA_TNONE:
            value = nullptr;
            break;
        default:
            // Tables, functions and other types end here. luaL_error raises a Lua error and does
            // not return, so Save is not reached.
            return luaL_error(L, "GameData.Save: a %s cannot be saved", luaL_typename(L, 3));
    }
    self->Save(std::string(key, len), value);
    return 0;
}

}  // namespace

// The constructor hands out the shared instance, so constructing a GameData in a script gives the
// same store as getInstance. Init is bound twice because scripts may call it with or without a
// callback.
void RegisterGameData(lua_State* L) {
    script::Class<GameData>(L, "GameData")
        .Constructor([]() { return GameData::getInstance(); })
        .Method("Init", [](GameData& g, std::function<void()> fn) { g.Init(fn); })
        .Method("Init", [](GameData& g) { g.Init(); })
        .RawMethod("Save", &SaveFromScript)
        .Method("Delete", &GameData::Delete)
        .Method("GetLocalValue", &GameData::GetLocalValue)
        .Method("GetSourceValue", &GameData::GetSourceValue)
        .StaticMethod("getInstance", &GameData::getInstance)
        .StaticField("key_bigVersion", &GameData::key_bigVersion)
        .StaticField("key_miniVersion", &GameData::key_miniVersion)
        .StaticField("key_auditVersion", &GameData::key_auditVersion)
        .StaticField("key_bundleVersionCode", &GameData::key_bundleVersionCode)
        .StaticField("key_hotfix_flag", &GameData::key_hotfix_flag)
        .StaticField("key_packgeType", &GameData::key_packgeType)
        .StaticField("key_platformMacro", &GameData::key_platformMacro)
        .StaticField("key_subpackageIndex", &GameData::key_subpackageIndex)
        .StaticField("key_subpackageTotal", &GameData::key_subpackageTotal)
        .StaticField("key_debug_log_local", &GameData::key_debug_log_local)
        .StaticField("key_debug_log_https", &GameData::key_debug_log_https)
        .StaticField("key_external_test", &GameData::key_external_test)
        .StaticField("key_external_channel_id", &GameData::key_external_channel_id)
        .StaticField("key_internal_channel_id", &GameData::key_internal_channel_id)
        .StaticField("key_hotfix_version", &GameData::key_hotfix_version);
}
