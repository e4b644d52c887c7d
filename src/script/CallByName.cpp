#include "script/CallByName.h"

namespace script {

namespace {
// t[k] through metamethods; stack: t, k -> v.
int IndexThrough(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Pushes the field of the table at index t named by the key pushKey() pushes,
// and returns its type, or LUA_TNONE (nothing pushed, *error set) when a
// metamethod failed.
template <typename PushKey>
int Step(lua_State* L, int t, PushKey pushKey, std::string* error) {
    pushKey();
    lua_rawget(L, t);
    const int type = lua_type(L, -1);
    if (type != LUA_TNIL || !lua_getmetatable(L, t)) return type;
    // Missing raw, and the table has a metatable: ask through __index.
    lua_pop(L, 2);  // metatable, nil
    lua_pushcfunction(L, &IndexThrough);
    lua_pushvalue(L, t);
    pushKey();
    if (lua_pcall(L, 2, 1, 0) != 0) {
        if (error) *error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error in __index";
        lua_pop(L, 1);
        return LUA_TNONE;
    }
    return lua_type(L, -1);
}

// The end of a lookup: the last value is on top, of the given type.
Lookup Finish(lua_State* L, int base, int type, bool keepChain) {
    if (!keepChain && lua_gettop(L) != base + 1) {
        lua_replace(L, base + 1);
        lua_settop(L, base + 1);
    }
    if (type == LUA_TFUNCTION) return Lookup::Found;
    if (type == LUA_TNIL) {
        lua_settop(L, base);
        return Lookup::NotFound;
    }
    // Callable objects (a table or userdata with __call) count as functions.
    if (luaL_getmetafield(L, -1, "__call")) {
        lua_pop(L, 1);
        return Lookup::Found;
    }
    return Lookup::NotFunction;
}
}  // namespace

Lookup PushByName(lua_State* L, std::string_view dotted, std::string* error, bool keepChain) {
    const int base = lua_gettop(L);
    size_t start = 0;
    int table = LUA_GLOBALSINDEX;
    int type = LUA_TTABLE;
    const char* const text = dotted.data();
    const size_t size = dotted.size();
    for (;;) {
        // Names are short: a plain scan beats a library call here.
        size_t dot = start;
        while (dot < size && text[dot] != '.') ++dot;
        const std::string_view part(text + start, dot - start);
        if (part.empty() || type != LUA_TTABLE) {
            lua_settop(L, base);
            return Lookup::NotFound;
        }
        type = Step(
            L, table, [&] { lua_pushlstring(L, part.data(), part.size()); }, error);
        if (type == LUA_TNONE) {
            lua_settop(L, base);
            return Lookup::Failed;
        }
        if (dot == size) break;
        table = table == LUA_GLOBALSINDEX ? base + 1 : table + 1;
        start = dot + 1;
    }
    return Finish(L, base, type, keepChain);
}

Lookup PushByKeys(lua_State* L, int keyTable, const int* keyRefs, size_t count, std::string* error, bool keepChain) {
    const int base = lua_gettop(L);
    int table = LUA_GLOBALSINDEX;
    int type = LUA_TTABLE;
    for (size_t i = 0; i < count; ++i) {
        if (type != LUA_TTABLE) {
            lua_settop(L, base);
            return Lookup::NotFound;
        }
        const int ref = keyRefs[i];
        type = Step(
            L, table, [L, keyTable, ref] { lua_rawgeti(L, keyTable, ref); }, error);
        if (type == LUA_TNONE) {
            lua_settop(L, base);
            return Lookup::Failed;
        }
        table = table == LUA_GLOBALSINDEX ? base + 1 : table + 1;
    }
    if (count == 0) return Lookup::NotFound;
    return Finish(L, base, type, keepChain);
}

bool PushRawChain(lua_State* L, int keyTable, const int* keyRefs, size_t count) {
    int table = LUA_GLOBALSINDEX;
    for (size_t i = 0; i < count; ++i) {
        lua_rawgeti(L, keyTable, keyRefs[i]);
        lua_rawget(L, table);
        const int type = lua_type(L, -1);
        if (i + 1 == count && type == LUA_TFUNCTION) [[likely]]
            return true;
        if (i + 1 == count || type != LUA_TTABLE) {
            lua_pop(L, static_cast<int>(i + 1));
            return false;
        }
        table = -2;  // the table just found, once the next key is pushed
    }
    return false;
}

}  // namespace script
