/*
 * Keeps a Lua value alive through a slot in its state's registry, paired with the shared record
 * that says whether that state still runs. Reading the value means fetching the slot, so the
 * record is looked at first and a closed state is not touched. A copy takes a slot of its own and
 * a move hands the slot over, so no slot is freed twice. Nil has no slot when first referenced,
 * just the marker LUA_REFNIL, while LUA_NOREF means empty.
 */
#include "script/LuaRef.h"

#include "engine/Log.h"

namespace script {

LuaRef::LuaRef(lua_State* L, int idx) : m_life(LifeOf(L)) {
    lua_pushvalue(L, idx);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::LuaRef(const LuaRef& o) : m_life(o.m_life) {
    if (o.IsValid() && o.m_ref != LUA_NOREF && o.m_ref != LUA_REFNIL) {
        lua_State* L = m_life->main;
        lua_rawgeti(L, LUA_REGISTRYINDEX, o.m_ref);
        m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    } else {
        // A copy of a refused reference loses the slot number but keeps m_life, so it is refused
        // as well.
        m_ref = o.m_ref == LUA_REFNIL ? LUA_REFNIL : LUA_NOREF;
    }
}

LuaRef::LuaRef(LuaRef&& o) noexcept : m_life(std::move(o.m_life)), m_ref(o.m_ref) { o.m_ref = LUA_NOREF; }

LuaRef& LuaRef::operator=(const LuaRef& o) {
    if (this != &o) {
        LuaRef copy(o);
        *this = std::move(copy);
    }
    return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& o) noexcept {
    if (this != &o) {
        Reset();
        m_life = std::move(o.m_life);
        m_ref = o.m_ref;
        o.m_ref = LUA_NOREF;
    }
    return *this;
}

LuaRef::~LuaRef() { Reset(); }

void LuaRef::Reset() {
    // With the state closed, its registry is gone too, so only the record is dropped.
    if (IsValid() && m_ref != LUA_NOREF && m_ref != LUA_REFNIL) luaL_unref(m_life->main, LUA_REGISTRYINDEX, m_ref);
    m_ref = LUA_NOREF;
    m_life.reset();
}

void LuaRef::Assign(lua_State* L, int idx) {
    // A slot holds any value, nil included; only a new state needs a new slot.
    if (m_ref > 0 && m_life && m_life->alive && m_life->main == L) {
        lua_pushvalue(L, idx);
        lua_rawseti(L, LUA_REGISTRYINDEX, m_ref);
        return;
    }
    *this = LuaRef(L, idx);
}

LuaRef LuaRef::Pop(lua_State* L) {
    LuaRef r(L, -1);
    lua_pop(L, 1);
    return r;
}

LuaRef LuaRef::NewTable(lua_State* L) {
    lua_newtable(L);
    return Pop(L);
}

int LuaRef::Type() const {
    if (!IsValid() || m_ref == LUA_NOREF) return LUA_TNONE;
    if (m_ref == LUA_REFNIL) return LUA_TNIL;
    lua_State* L = m_life->main;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

bool LuaRef::Push(lua_State* L) const {
    if (!IsValid() || m_ref == LUA_NOREF) return false;
    // The registry holds nothing under LUA_REFNIL, so a nil reference pushes nil and still returns
    // true.
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    return true;
}

void LuaRef::PushChecked(lua_State* L, const char* what) const {
    if (IsRefused()) throw Error(std::string("LuaRef::") + what + ": the Lua state of this reference was closed");
    if (!L || !Push(L)) throw Error(std::string("LuaRef::") + what + " on an empty reference");
}

bool LuaRef::PrepareCall(lua_State* L) const {
    if (IsRefused()) {
        engine::Log::Warning("Lua function not called: its Lua state was closed");
        return false;
    }
    return L != nullptr && m_ref != LUA_NOREF;
}

size_t LuaRef::Length() const {
    lua_State* L = State();
    PushChecked(L, "Length");
    size_t n = lua_objlen(L, -1);
    lua_pop(L, 1);
    return n;
}

void LuaRef::ForEach(const std::function<void(lua_State*, int, int)>& f) const {
    lua_State* L = State();
    // Without a live state this throws, so nothing below sees a null L.
    if (!L) PushChecked(L, "ForEach");
    StackRestore restore(L);
    PushChecked(L, "ForEach");
    const int t = lua_gettop(L);
    if (!lua_istable(L, t)) throw Error("LuaRef::ForEach on a " + TypeNameAt(L, t));
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        const int top = lua_gettop(L);
        f(L, top - 1, top);
        // Drops the value and whatever f left, but keeps the key for lua_next: with the table at
        // 1, f gets 2 and 3, and the top goes back to 2.
        lua_settop(L, top - 1);
    }
}

bool operator==(const LuaRef& a, const LuaRef& b) {
    lua_State* L = a.State();
    // Two empty references are equal; a live one never equals one without a live state or one of
    // another state.
    if (!L || L != b.State()) return !a.State() && !b.State() && a.m_ref == b.m_ref;
    StackGuard guard(L);
    a.Push(L);
    b.Push(L);
    bool eq = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return eq;
}

}  // namespace script
