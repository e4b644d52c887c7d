/*
 * Carries pipeline settings between Lua and JSON. For reading, ToScript converts the dictionary
 * that GetSetting returns; for writing, FromTable flattens a Lua table into key and value pairs
 * for Modify. Numbers need care both ways, so that integers stay integers.
 */
#include <cmath>

#include "script/Class.h"
#include "script/Value.h"
#include "system/effects/CUniversalRP.h"

namespace {

script::Value ToScript(const nlohmann::json& j) {
    if (j.is_boolean()) return script::Value(j.get<bool>());
    // Tested before is_number, which is true for integers as well and would turn them into
    // doubles.
    if (j.is_number_integer() || j.is_number_unsigned()) return script::Value(j.get<int64_t>());
    if (j.is_number()) return script::Value(j.get<double>());
    if (j.is_string()) return script::Value(j.get<std::string>());
    if (j.is_array()) {
        script::Value::ArrayT items;
        // Nested arrays and objects are converted by recursion.
        for (const auto& e : j) items.push_back(ToScript(e));
        return script::Value::Array(std::move(items));
    }
    if (j.is_object()) {
        script::Value::DictT items;
        for (auto it = j.begin(); it != j.end(); ++it) items.emplace_back(it.key(), ToScript(it.value()));
        return script::Value::Dict(std::move(items));
    }
    return script::Value();
}

// A key's text form: integral numbers without a fraction, as the binding
// prints them, so 1 and "1" name the same setting.
std::string KeyText(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER) {
        const double d = lua_tonumber(L, idx);
        // 1.0 gives "1", while 1.5 goes on to Lua's own conversion. The limit keeps the cast
        // within int64 range.
        if (std::floor(d) == d && std::abs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    }
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);  // only on a copy: never on the iteration key
    // A key that is neither string nor number has no text here and gives an empty string.
    return s ? std::string(s, n) : std::string();
}

CUniversalRP::KeyValues FromTable(const script::LuaTable& t) {
    CUniversalRP::KeyValues out;
    // Anything but a table gives no pairs.
    if (!t.IsTable()) return out;
    t.ForEach([&out](lua_State* L, int k, int v) {
        // lua_tolstring changes a number into a string in place, which would upset the table walk
        // if done on the key itself.
        lua_pushvalue(L, k);
        std::string key = KeyText(L, -1);
        // Popped before the value is read, so the stack is again as ForEach left it.
        lua_pop(L, 1);
        switch (lua_type(L, v)) {
            case LUA_TBOOLEAN:
                out.emplace_back(std::move(key), lua_toboolean(L, v) != 0);
                break;
            case LUA_TNUMBER: {
                const double d = lua_tonumber(L, v);
                // Lua numbers may arrive as doubles, so 3.0 is stored as the integer 3 and 0.5
                // stays a double. The limit is just under 2^53, up to which a double holds
                // integers exactly.
                if (std::floor(d) == d && std::abs(d) < 9e15)
                    out.emplace_back(std::move(key), static_cast<int64_t>(d));
                else
                    out.emplace_back(std::move(key), d);
                break;
            }
            case LUA_TSTRING:
                out.emplace_back(std::move(key), std::string(lua_tostring(L, v)));
                break;
            default:
                // Tables, functions and objects have no stored-field form.
                out.emplace_back(std::move(key), nlohmann::json());
                // The pair is still passed on, with null as its value.
                break;
        }
    });
    return out;
}

}  // namespace

// Both functions are static, so scripts call them without an instance. Modify returns false to the
// script when no suitable asset is active.
void RegisterCUniversalRP(lua_State* L) {
    script::Class<CUniversalRP>(L, "CUniversalRP")
        .Constructor<>()
        .StaticMethod("GetSetting", [] { return ToScript(CUniversalRP::GetSetting()); })
        .StaticMethod("Modify", [](script::LuaTable t) { return CUniversalRP::Modify(FromTable(t)); });
}
