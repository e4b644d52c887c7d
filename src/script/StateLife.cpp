#include "script/StateLife.h"

#include "engine/Log.h"
#include "script/CallbackWatch.h"
#include "script/CxxObject.h"
#include "script/MemoryBudget.h"
#include "script/StackGuard.h"

namespace script {

namespace {
char kLifeKey;

struct LifeHolder {
    std::shared_ptr<StateLife> life;
    ~LifeHolder() {
        if (life) life->alive = false;
    }
};
}  // namespace

template <>
inline constexpr CxxKind kCxxKind<LifeHolder>{"state record"};

namespace {

std::string ErrorText(lua_State* L, int idx) {
    if (const char* s = lua_tostring(L, idx)) return s;
    if (luaL_callmeta(L, idx, "__tostring") && lua_isstring(L, -1)) {
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }
    return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}
}  // namespace

void PushCxxMetatable(lua_State* L) {
    static char key;
    lua_pushlightuserdata(L, &key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, [](lua_State* S) -> int {
        // Also callable by hand through the debug library: anything but one
        // of ours is left alone, and a payload is destroyed once. Cleared
        // first, so a use during or after its destructor finds it finalised.
        CxxHeader* hdr = CxxHeaderAt(S, 1);
        if (hdr && hdr->destroy) {
            void (*destroy)(void*) = hdr->destroy;
            void* obj = hdr->obj;
            hdr->destroy = nullptr;
            hdr->obj = nullptr;
            destroy(obj);
        }
        return 0;
    });
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pushlightuserdata(L, &key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

std::shared_ptr<StateLife> LifeOf(lua_State* L) {
    lua_pushlightuserdata(L, &kLifeKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (auto* holder = ToCxx<LifeHolder>(L, -1)) {
        lua_pop(L, 1);
        return holder->life;
    }
    lua_pop(L, 1);
    auto life = std::make_shared<StateLife>();
    life->main = L;
    lua_pushlightuserdata(L, &kLifeKey);
    NewCxx<LifeHolder>(L)->life = life;
    lua_rawset(L, LUA_REGISTRYINDEX);
    return life;
}

namespace detail {
void CloseState(lua_State* L) { MemoryBudget::Close(L); }
}  // namespace detail

void MarkClosed(lua_State* L) { LifeOf(L)->alive = false; }

void ReportScriptError(lua_State* L, const std::string& text) {
    std::shared_ptr<StateLife> life = LifeOf(L);
    if (life->errorHook) {
        // Copied: the hook may replace itself or close the state.
        auto hook = life->errorHook;
        hook(text);
        return;
    }
    engine::Log::Error(text);
}

// A slot made since the registry's last rehash sits in its hash part, where
// every read searches a chain whose length depends on all else the state
// keeps there (keys that are addresses, too, which move with every build):
// the same call then costs more or less from one state, or one build, to
// the next. The registry's references are a dense run of integers from 1,
// which a rehash moves, this one included, into the array part. One is
// forced by adding more new keys than the hash part has nodes, and removing
// them again: it has fewer nodes than twice the keys it held at its last
// rehash, and the registry's keys are added far more than removed.
int RefInArrayPart(lua_State* L) {
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    int keys = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        lua_pop(L, 1);
        ++keys;
    }
    // Negative integers: never references, never in the array part.
    const int added = 2 * keys + 64;
    for (int i = 1; i <= added; ++i) {
        lua_pushboolean(L, 1);
        lua_rawseti(L, LUA_REGISTRYINDEX, -i);
    }
    for (int i = 1; i <= added; ++i) {
        lua_pushnil(L);
        lua_rawseti(L, LUA_REGISTRYINDEX, -i);
    }
    return ref;
}

int TracebackHandler(lua_State* L) {
    std::string msg = ErrorText(L, 1);
    luaL_traceback(L, L, msg.c_str(), 1);
    return 1;
}

std::string TracebackOf(lua_State* co, int level) {
    std::string msg = ErrorText(co, -1);
    luaL_traceback(co, co, msg.c_str(), level);
    std::string out = lua_tostring(co, -1);
    lua_pop(co, 1);
    return out;
}

void PushTracebackHandler(lua_State* L) {
    static char key;
    lua_pushlightuserdata(L, &key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, &TracebackHandler);
    lua_pushlightuserdata(L, &key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

int PCall(lua_State* L, int nargs, int nresults, std::string* error) {
    const int fn = lua_gettop(L) - nargs;
    PushTracebackHandler(L);
    lua_insert(L, fn);
    const int status = lua_pcall(L, nargs, nresults, fn);
    lua_remove(L, fn);
    if (status == 0) return 0;
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : std::string("error object is not a string");
    lua_pop(L, 1);
    if (status == LUA_ERRMEM) text = MemoryBudget::Describe(L, text);
    if (error)
        *error = std::move(text);
    else
        ReportScriptError(L, text);
    return status;
}

}  // namespace script
