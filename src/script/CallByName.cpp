#include "script/CallByName.h"

#include "script/StackGuard.h"

namespace script {

namespace {
// t[k] through metamethods; stack: t, k -> v.
int IndexThrough(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Replaces the table at the top by its field `part`; false with an error text
// when a metamethod failed.
bool Step(lua_State* L, std::string_view part, std::string* error) {
    lua_pushlstring(L, part.data(), part.size());
    lua_pushvalue(L, -1);
    lua_rawget(L, -3);
    if (!lua_isnil(L, -1) || !lua_getmetatable(L, -3)) {
        lua_remove(L, -2);  // key
        lua_remove(L, -2);  // table
        return true;
    }
    lua_pop(L, 2);  // metatable, nil
    // stack: t, key
    lua_pushcfunction(L, &IndexThrough);
    lua_insert(L, -3);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        if (error) *error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error in __index";
        lua_pop(L, 1);
        return false;
    }
    return true;
}
}  // namespace

Lookup PushByName(lua_State* L, std::string_view dotted, std::string* error) {
    StackGuard guard(L, 0);
    luaL_checkstack(L, 6, "PushByName");
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    for (;;) {
        const size_t dot = dotted.find('.', start);
        const std::string_view part =
            dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!lua_istable(L, -1) || part.empty()) {
            lua_pop(L, 1);
            return Lookup::NotFound;
        }
        if (!Step(L, part, error)) return Lookup::Failed;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return Lookup::NotFound;
    }
    guard.Expect(1);
    if (lua_isfunction(L, -1)) return Lookup::Found;
    // Callable objects (a table or userdata with __call) count as functions.
    if (luaL_getmetafield(L, -1, "__call")) {
        lua_pop(L, 1);
        return Lookup::Found;
    }
    return Lookup::NotFunction;
}

}  // namespace script
