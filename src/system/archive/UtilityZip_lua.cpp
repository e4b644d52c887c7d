/*
 * Publishes UtilityZip to Lua as static methods. Typed lambdas serve packing and the in-memory
 * forms, turning an omitted password into the empty string. UnzipFile is a raw Lua function
 * instead, because its first argument may be either text or a table and must be told apart by
 * hand.
 */
#include "system/archive/UtilityZip_lua.h"

#include <span>

#include "script/Class.h"
#include "system/archive/UtilityZip.h"

namespace {

// Borrows the text without copying, so the source string must outlive the call that uses the span.
std::span<const uint8_t> AsBytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::optional<std::string> AsString(const std::optional<UtilityZip::Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// UnzipFile(source, folder, password, callback): a text names an archive
// file; a table of byte values is the archive itself. Scripts have no
// stream type and no callback classes, so the callback is always none.
int UnzipFileFromScript(lua_State* L) {
    const std::string folder = luaL_optstring(L, 2, "");
    const std::string password = luaL_optstring(L, 3, "");
    bool result = false;
    // Tests the exact type, since lua_isstring would also accept a number as a path.
    if (lua_type(L, 1) == LUA_TSTRING) {
        result = UtilityZip::UnzipFile(std::string(lua_tostring(L, 1)), folder, password);
    } else if (lua_istable(L, 1)) {
        const size_t n = lua_objlen(L, 1);
        UtilityZip::Bytes bytes(n);
        for (size_t i = 0; i < n; ++i) {
            // Lua tables count from 1: t[1] fills bytes[0].
            lua_rawgeti(L, 1, static_cast<int>(i + 1));
            // The cast keeps the low eight bits, so 256 becomes 0 and -1 becomes 255; a value that
            // is no number reads as 0.
            bytes[i] = static_cast<uint8_t>(lua_tointeger(L, -1));
            lua_pop(L, 1);
        }
        result = UtilityZip::UnzipFile(std::span<const uint8_t>(bytes), folder, password);
    } else if (!lua_isnoneornil(L, 1)) {
        // A nil or missing source skips every branch and returns false; other types raise an
        // argument error.
        return luaL_argerror(L, 1, "archive path or byte table expected");
    }
    lua_pushboolean(L, result ? 1 : 0);
    return 1;
}

}  // namespace

void RegisterUtilityZip(lua_State* L) {
    script::Class<UtilityZip>(L, "UtilityZip")
        .StaticMethod(
            "Zip",
            [](const std::optional<std::vector<std::string>>& paths, const std::string& output,
               const std::optional<std::string>& password) {
                // A nil list gives false without touching the output path.
                return paths && UtilityZip::Zip(*paths, output, password.value_or(""));
            },
            script::Defaults(std::optional<std::string>()))
        .RawStaticMethod("UnzipFile", &UnzipFileFromScript)
        .StaticMethod(
            "ZipByte",
            [](std::optional<std::string_view> bytes, std::string_view name,
               const std::optional<std::string>& password) -> std::optional<std::string> {
                if (!bytes) return std::nullopt;
                return AsString(UtilityZip::ZipByte(AsBytes(*bytes), name, password.value_or("")));
            },
            script::Defaults(std::optional<std::string>()))
        .StaticMethod(
            "UnzipByte",
            [](std::optional<std::string_view> bytes, std::string_view name,
               const std::optional<std::string>& password) -> std::optional<std::string> {
                if (!bytes) return std::nullopt;
                return AsString(UtilityZip::UnzipByte(AsBytes(*bytes), name, password.value_or("")));
            },
            script::Defaults(std::optional<std::string>()));
}
