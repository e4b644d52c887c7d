#include "script/Sandbox.h"

#include "script/StackGuard.h"

#include <cstring>

namespace script {

namespace {

// Written in terms of the C API rather than around LuaJIT's own functions,
// which would otherwise have to stay reachable (as upvalues) from scripts.

int Upvalue(lua_State* L, bool set) {
    const int n = luaL_checkint(L, 2);
    luaL_checktype(L, 1, LUA_TFUNCTION);
    if (set) {
        luaL_checkany(L, 3);
        lua_settop(L, 3);
    }
    if (lua_iscfunction(L, 1)) return 0;  // a C function's upvalues are its own
    const char* name = set ? lua_setupvalue(L, 1, n) : lua_getupvalue(L, 1, n);
    if (!name) return 0;
    lua_pushstring(L, name);
    if (!set) lua_insert(L, -2);
    return set ? 1 : 2;
}

int GetUpvalue(lua_State* L) { return Upvalue(L, false); }
int SetUpvalue(lua_State* L) { return Upvalue(L, true); }

int SetLocal(lua_State* L) {
    int arg = 0;
    lua_State* co = L;
    if (lua_isthread(L, 1)) {
        arg = 1;
        co = lua_tothread(L, 1);
    }
    lua_Debug ar;
    if (!lua_getstack(co, luaL_checkint(L, arg + 1), &ar)) return luaL_argerror(L, arg + 1, "level out of range");
    const int n = luaL_checkint(L, arg + 2);
    luaL_checkany(L, arg + 3);
    if (!lua_getinfo(co, "S", &ar) || std::strcmp(ar.what, "C") == 0) {
        return luaL_error(L, "debug.setlocal: the locals of a C function cannot be changed");
    }
    lua_settop(L, arg + 3);
    lua_xmove(L, co, 1);
    lua_pushstring(L, lua_setlocal(co, &ar, n));  // nil when there is no such local
    return 1;
}

// The __metatable field of the value at idx's metatable, pushed; false
// (nothing pushed) when there is none.
bool PushProtection(lua_State* L, int idx) {
    if (!lua_getmetatable(L, idx)) return false;
    lua_pushliteral(L, "__metatable");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_isnil(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

int GetMetatable(lua_State* L) {
    luaL_checkany(L, 1);
    if (PushProtection(L, 1)) return 1;
    if (!lua_getmetatable(L, 1)) lua_pushnil(L);
    return 1;
}

int SetMetatable(lua_State* L) {
    const int t = lua_type(L, 2);
    luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
    if (PushProtection(L, 1)) return luaL_error(L, "cannot change a protected metatable");
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    lua_pushboolean(L, 1);
    return 1;
}

void RemoveFfi(lua_State* L) {
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        for (const char* list : {"preload", "loaded"}) {
            lua_getfield(L, -1, list);
            if (lua_istable(L, -1)) {
                lua_pushnil(L);
                lua_setfield(L, -2, "ffi");
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "ffi");
}

void ConfineDebug(lua_State* L) {
    lua_getglobal(L, "debug");  // the same table as package.loaded.debug
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const luaL_Reg fns[] = {{"getupvalue", &GetUpvalue},     {"setupvalue", &SetUpvalue},     {"setlocal", &SetLocal},
                            {"getmetatable", &GetMetatable}, {"setmetatable", &SetMetatable}, {nullptr, nullptr}};
    for (const luaL_Reg* r = fns; r->name; ++r) {
        lua_pushcfunction(L, r->func);
        lua_setfield(L, -2, r->name);
    }
    lua_pushnil(L);
    lua_setfield(L, -2, "getregistry");
    lua_pop(L, 1);
}

// load, loadstring, loadfile and dofile accept script text only: the
// interpreter does not verify precompiled chunks, so a crafted one could
// corrupt memory.
void TextChunksOnly(lua_State* L) {
    static const char kWrap[] =
        "local load, loadfile, error, type = load, loadfile, error, type\n"
        "_G.load = function(chunk, name, mode, env) return load(chunk, name, 't', env) end\n"
        "_G.loadstring = function(s, name) return load(s, name, 't') end\n"
        "_G.loadfile = function(path, mode, env) return loadfile(path, 't', env) end\n"
        "_G.dofile = function(path)\n"
        "  local f, e = loadfile(path, 't')\n"
        "  if not f then error(e, 2) end\n"
        "  return f()\n"
        "end\n";
    if (luaL_loadbuffer(L, kWrap, sizeof kWrap - 1, "=confine") == 0)
        lua_call(L, 0, 0);
    else
        lua_pop(L, 1);
}

}  // namespace

void ConfineLibraries(lua_State* L) {
    StackGuard guard(L);
    RemoveFfi(L);
    ConfineDebug(L);
    TextChunksOnly(L);
}

}  // namespace script
