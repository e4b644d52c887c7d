#include "script/Sandbox.h"

#include "script/CoroutineNesting.h"
#include "script/Function.h"
#include "script/StackGuard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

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

// coroutine.resume and coroutine.wrap, counted (CoroutineNesting). Their
// outcomes are LuaJIT's: resume answers false and a message for a coroutine
// it cannot resume and for an error inside it, wrap raises those; a
// resume past the nesting limit is refused the same way.

// Resumes co with the top nargs values of L. Pushes the values co yielded
// or returned and returns their count; or pushes co's error value and
// returns kRaised, or a message why co was not resumed and returns kRefused.
constexpr int kRaised = -1;
// On a thread with a small stack the C frames may run out before the count.
bool NearStackFloor() {
    static thread_local const uintptr_t floor = detail::StackFloor();
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < floor;
}
constexpr int kRefused = -2;
int ResumeFrom(lua_State* L, lua_State* co, int nargs) {
    lua_Debug ar;
    const char* refusal = nullptr;
    if (co == L || (lua_status(co) == 0 && lua_getstack(co, 0, &ar) > 0))
        refusal = "cannot resume running coroutine";
    else if (lua_status(co) > LUA_YIELD || (lua_status(co) == 0 && lua_gettop(co) == 0))
        refusal = "cannot resume dead coroutine";
    else if (!CoroutineNesting::HasRoom() || NearStackFloor())
        refusal = CoroutineNesting::kTooDeep;
    if (refusal) {
        lua_pushstring(L, refusal);
        return kRefused;
    }
    if (!lua_checkstack(co, nargs + LUA_MINSTACK)) {
        lua_pushliteral(L, "too many arguments to resume");
        return kRefused;
    }
    lua_xmove(L, co, nargs);
    int status;
    {
        CoroutineNesting::Scope nested;
        status = lua_resume(co, nargs);
    }
    if (status != 0 && status != LUA_YIELD) {
        lua_xmove(co, L, 1);
        return kRaised;
    }
    const int n = lua_gettop(co);
    if (!lua_checkstack(L, n + LUA_MINSTACK)) {
        lua_settop(co, 0);
        lua_pushliteral(L, "too many results to resume");
        return kRefused;
    }
    lua_xmove(co, L, n);
    return n;
}

int CoResume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int n = ResumeFrom(L, co, lua_gettop(L) - 1);
    lua_pushboolean(L, n >= 0);
    if (n < 0) {
        lua_insert(L, -2);
        return 2;
    }
    lua_insert(L, -(n + 1));
    return n + 1;
}

int CoWrapped(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const int n = ResumeFrom(L, co, lua_gettop(L));
    if (n >= 0) return n;
    if (n == kRefused) {  // an error raised inside co passes unchanged
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int CoWrap(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, &CoWrapped, 1);
    return 1;
}

void CountCoroutines(lua_State* L) {
    lua_getglobal(L, "coroutine");  // the same table as package.loaded.coroutine
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcfunction(L, &CoResume);
    lua_setfield(L, -2, "resume");
    lua_pushcfunction(L, &CoWrap);
    lua_setfield(L, -2, "wrap");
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

char kFileRootsKey;

void RemoveField(lua_State* L, const char* table, const char* field) {
    lua_getglobal(L, table);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_setfield(L, -2, field);
    }
    lua_pop(L, 1);
}

// True when path, resolved (symbolic links and "..", as far as they exist),
// lies inside one of the folders kept in the registry.
bool InsideFileRoots(lua_State* L, const char* path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    bool inside = false;
    lua_pushlightuserdata(L, &kFileRootsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int n = lua_istable(L, -1) ? static_cast<int>(lua_objlen(L, -1)) : 0;
    for (int i = 1; i <= n && !inside; ++i) {
        lua_rawgeti(L, -1, i);
        const fs::path root = fs::weakly_canonical(fs::path(lua_tostring(L, -1)), ec);
        lua_pop(L, 1);
        if (ec || root.empty()) continue;
        auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
        inside = r == root.end() || (std::next(r) == root.end() && r->empty());
    }
    lua_pop(L, 1);
    return inside;
}

// Upvalue 1: the library's function; upvalue 2: true when a refusal is
// returned as nil and a message (io.open) rather than raised. A file name
// outside the game's folders is refused; other arguments pass unchanged.
int ConfinedFileCall(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING && !InsideFileRoots(L, lua_tostring(L, 1))) {
        lua_pushfstring(L, "%s: outside the game's folders", lua_tostring(L, 1));
        if (!lua_toboolean(L, lua_upvalueindex(2))) return lua_error(L);
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void ConfineFileCall(lua_State* L, const char* table, const char* field, bool returnsNil) {
    if (table) {
        lua_getglobal(L, table);
    } else {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, field);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    lua_pushboolean(L, returnsNil);
    lua_pushcclosure(L, &ConfinedFileCall, 2);
    lua_setfield(L, -2, field);
    lua_pop(L, 1);
}

// Downloaded code starts no process, loads no native library and opens
// files only inside the game's folders.
void ConfineSystem(lua_State* L, const SandboxOptions& options) {
    for (const char* f : {"execute", "exit", "remove", "rename", "tmpname"}) RemoveField(L, "os", f);
    RemoveField(L, "io", "popen");
    RemoveField(L, "io", "tmpfile");
    RemoveField(L, "package", "loadlib");
    lua_pushlightuserdata(L, &kFileRootsKey);
    lua_createtable(L, static_cast<int>(options.fileRoots.size()), 0);
    int i = 0;
    for (const std::string& root : options.fileRoots) {
        if (root.empty()) continue;
        lua_pushlstring(L, root.data(), root.size());
        lua_rawseti(L, -2, ++i);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
    ConfineFileCall(L, "io", "open", true);
    ConfineFileCall(L, "io", "lines", false);
    ConfineFileCall(L, "io", "input", false);
    ConfineFileCall(L, "io", "output", false);
    ConfineFileCall(L, nullptr, "loadfile", false);
    ConfineFileCall(L, nullptr, "dofile", false);
}

}  // namespace

void ConfineLibraries(lua_State* L, const SandboxOptions& options) {
    StackGuard guard(L);
    RemoveFfi(L);
    ConfineDebug(L);
    CountCoroutines(L);
    if (!options.fullLibraries) ConfineSystem(L, options);
    TextChunksOnly(L);
}

}  // namespace script
