#pragma once
// A Lua value (mostly a table or a function) held from C++. It belongs to one
// state: once that state is closed or rebuilt the reference is refused, never
// dereferenced. Copies share nothing but the value (each copy is its own
// registry reference). Main thread only.
//
//   script::LuaRef f = ...;                 // e.g. a bound parameter
//   f.Call(1, "two");                       // errors go to the state's error hook
//   std::optional<int> n = f.CallResult<int>();
//   t.Set("x", 3); int x = t.Get<int>("x"); t.Length(); t.ForEach(...)

#include "script/StackGuard.h"
#include "script/StateLife.h"
#include "script/Stack.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace script {

class LuaRef {
public:
    LuaRef() = default;
    // References the value at idx of L (nil is kept as a nil reference).
    LuaRef(lua_State* L, int idx);
    LuaRef(const LuaRef& o);
    LuaRef(LuaRef&& o) noexcept;
    LuaRef& operator=(const LuaRef& o);
    LuaRef& operator=(LuaRef&& o) noexcept;
    ~LuaRef();

    // Pops the top value of L into a reference.
    static LuaRef Pop(lua_State* L);
    static LuaRef NewTable(lua_State* L);

    // Holds a value of a state that still runs.
    bool IsValid() const { return m_life && m_life->alive; }
    // Was made for a state that has since closed or been rebuilt.
    bool IsRefused() const { return m_life && !m_life->alive; }
    // LUA_TNONE when empty or refused.
    int Type() const;
    bool IsNil() const { return Type() == LUA_TNIL || Type() == LUA_TNONE; }
    bool IsTable() const { return Type() == LUA_TTABLE; }
    bool IsFunction() const { return Type() == LUA_TFUNCTION; }
    // The main thread of the owning state, null when refused or empty.
    lua_State* State() const { return IsValid() ? m_life->main : nullptr; }
    const std::shared_ptr<StateLife>& Life() const { return m_life; }

    // Pushes the value onto L (a thread of the same state); false, with
    // nothing pushed, when refused or empty.
    bool Push(lua_State* L) const;
    void Reset();
    // Makes this reference hold the value at idx of L, reusing its registry
    // slot when it already holds a value of that state (cheap to repeat).
    void Assign(lua_State* L, int idx);

    // Calls the value with the arguments; results are dropped. Script errors
    // go to the error hook; false when it failed or was refused (refusals
    // log a warning).
    template <typename... A>
    bool Call(A&&... args) const;
    // Calls and converts the first result; none on failure or when the
    // result does not convert.
    template <typename R, typename... A>
    std::optional<R> CallResult(A&&... args) const;

    // Table access; throw script::Error when refused or not a table.
    template <typename V, typename K>
    V Get(const K& key) const;
    template <typename K, typename V>
    void Set(const K& key, const V& value) const;
    size_t Length() const;
    // f(L, keyIndex, valueIndex) for each pair (absolute indices; leave the
    // stack as found). Throws script::Error when refused or not a table.
    void ForEach(const std::function<void(lua_State*, int, int)>& f) const;

    friend bool operator==(const LuaRef& a, const LuaRef& b);

private:
    void PushChecked(lua_State* L, const char* what) const;  // throws when refused or empty
    bool PrepareCall(lua_State* L) const;

    std::shared_ptr<StateLife> m_life;
    int m_ref = LUA_NOREF;
};

template <>
struct Stack<LuaRef> {
    static void Push(lua_State* L, const LuaRef& r) {
        if (!r.Push(L)) lua_pushnil(L);
    }
    static LuaRef Check(lua_State* L, int idx) { return LuaRef(L, idx); }
    static int Match(lua_State*, int) { return 1; }
};

// A reference that must hold a table (nil allowed as an empty reference).
struct LuaTable : LuaRef {
    using LuaRef::LuaRef;
    LuaTable() = default;
    explicit LuaTable(LuaRef r) : LuaRef(std::move(r)) {}
};
template <>
struct Stack<LuaTable> {
    static void Push(lua_State* L, const LuaTable& r) { Stack<LuaRef>::Push(L, r); }
    static LuaTable Check(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t != LUA_TTABLE && t != LUA_TNIL && t != LUA_TNONE) {
            throw ArgError(idx, "table expected, got " + TypeNameAt(L, idx));
        }
        return LuaTable(LuaRef(L, idx));
    }
    static int Match(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        return t == LUA_TTABLE ? 2 : (t == LUA_TNIL || t == LUA_TNONE) ? 1 : 0;
    }
};

// A reference that must hold a function (nil allowed as an empty reference).
struct LuaFunction : LuaRef {
    using LuaRef::LuaRef;
    LuaFunction() = default;
    explicit LuaFunction(LuaRef r) : LuaRef(std::move(r)) {}
};
template <>
struct Stack<LuaFunction> {
    static void Push(lua_State* L, const LuaFunction& r) { Stack<LuaRef>::Push(L, r); }
    static LuaFunction Check(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t != LUA_TFUNCTION && t != LUA_TNIL && t != LUA_TNONE) {
            throw ArgError(idx, "function expected, got " + TypeNameAt(L, idx));
        }
        return LuaFunction(LuaRef(L, idx));
    }
    static int Match(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        return t == LUA_TFUNCTION ? 2 : (t == LUA_TNIL || t == LUA_TNONE) ? 1 : 0;
    }
};

// ---- templates ----

template <typename... A>
bool LuaRef::Call(A&&... args) const {
    lua_State* L = State();
    if (!PrepareCall(L)) return false;
    BusyScope busy(m_life.get());
    luaL_checkstack(L, static_cast<int>(sizeof...(A)) + 4, "LuaRef::Call");
    if (!Push(L)) return false;
    (PushResult(L, std::forward<A>(args)), ...);
    return PCall(L, static_cast<int>(sizeof...(A)), 0) == 0;
}

template <typename R, typename... A>
std::optional<R> LuaRef::CallResult(A&&... args) const {
    lua_State* L = State();
    if (!PrepareCall(L)) return std::nullopt;
    BusyScope busy(m_life.get());
    luaL_checkstack(L, static_cast<int>(sizeof...(A)) + 4, "LuaRef::CallResult");
    if (!Push(L)) return std::nullopt;
    (PushResult(L, std::forward<A>(args)), ...);
    if (PCall(L, static_cast<int>(sizeof...(A)), 1) != 0) return std::nullopt;
    if (!m_life->alive) return std::nullopt;  // closed by the call itself: the result is not read
    std::optional<R> out;
    if (Stack<R>::Match(L, -1) > 0) {
        try {
            out = Stack<R>::Check(L, -1);
        } catch (const Error&) {}
    }
    lua_pop(L, 1);
    return out;
}

template <typename V, typename K>
V LuaRef::Get(const K& key) const {
    lua_State* L = State();  // null when refused: never the closed state
    if (!L) PushChecked(L, "Get");
    StackRestore restore(L);
    PushChecked(L, "Get");
    if (!lua_istable(L, -1)) throw Error("LuaRef::Get on a " + TypeNameAt(L, -1));
    PushResult(L, key);
    lua_rawget(L, -2);
    return V(Stack<V>::Check(L, -1));
}

template <typename K, typename V>
void LuaRef::Set(const K& key, const V& value) const {
    lua_State* L = State();
    if (!L) PushChecked(L, "Set");
    StackRestore restore(L);
    PushChecked(L, "Set");
    if (!lua_istable(L, -1)) throw Error("LuaRef::Set on a " + TypeNameAt(L, -1));
    PushResult(L, key);
    PushResult(L, value);
    lua_rawset(L, -3);
}

}  // namespace script
