#include "script/Class.h"

#include <cstdio>

namespace script {

namespace detail {
// A raw lua_CFunction and its name; upvalue of RawTrampoline.
struct RawCall {
    std::string name;
    lua_CFunction fn;
    detail::CallSite site;
};

// The owner of a class's entries in its PropertyIndex for one state, kept
// in the class's metatable. Its environment holds the key strings and the
// accessors filed, so neither is freed while the entries exist.
struct PropertyKeys {
    explicit PropertyKeys(ClassInfo* c) : cls(c) {}
    PropertyKeys(const PropertyKeys&) = delete;
    PropertyKeys& operator=(const PropertyKeys&) = delete;
    ~PropertyKeys() { Release(); }
    void Release() {
        if (cls) cls->properties.RemoveOwner(this);
        cls = nullptr;
    }
    ClassInfo* cls;
};

}  // namespace detail

template <>
inline constexpr CxxKind kCxxKind<detail::RawCall>{"raw function descriptor"};
template <>
inline constexpr CxxKind kCxxKind<detail::PropertyKeys>{"property index owner"};

namespace detail {

namespace {

// The index closures keep their table (the members, or the static
// properties) as their environment, which the VM only ever lets be a table,
// so the hot path needs no check; a script with the debug library may swap
// in another table, whose values are checked like any member. Upvalue 1 is
// the class name, read (and checked) only when an error names the class.
const char* CheckNameUpvalue(lua_State* L, int n) {
    if (lua_type(L, lua_upvalueindex(n)) != LUA_TSTRING) [[unlikely]]
        detail::BadUpvalue(L, n, "class name");
    return lua_tostring(L, lua_upvalueindex(n));
}

const char* KeyText(lua_State* L, int idx) {
    return lua_isstring(L, idx) ? lua_tostring(L, idx) : luaL_typename(L, idx);
}

[[noreturn, gnu::cold, gnu::noinline]] void NotAnAccessor(lua_State* L, int idx) {
    const char* owner = CheckNameUpvalue(L, 1);
    const char* suffix = nullptr;
    const char* got = KindNameAt(L, idx, &suffix);
    lua_pushfstring(L, "%s: a %s%s in its member table is not a property accessor", owner, got, suffix);
    lua_error(L);
    __builtin_unreachable();
}

// The accessor stored at idx of a member table; null for a plain member: a
// method, nil, or whatever else a script stored there. Any other binder
// payload there was planted: a Lua error, never read as an accessor.
inline const Accessor* MemberAccessor(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    if (!p) [[likely]]
        return nullptr;  // functions: the common case
    auto* hdr = static_cast<CxxHeader*>(p);
    if (lua_objlen(L, idx) < sizeof(CxxHeader) || hdr->magic != CxxHeader::kMagic) return nullptr;
    if (hdr->kind == &kCxxKind<Accessor> && hdr->obj) [[likely]]
        return static_cast<const Accessor*>(hdr->obj);
    NotAnAccessor(L, idx);
}

detail::CallSite StaticSite(const Accessor* a) {
    detail::CallSite site;
    site.name = a->name.c_str();
    site.value = 3;
    return site;
}

// __index of class tables; environment: the static properties.
int StaticIndex(lua_State* L) {
    if (lua_gettop(L) != 2) [[unlikely]]
        lua_settop(L, 2);
    lua_rawget(L, LUA_ENVIRONINDEX);
    const Accessor* a = MemberAccessor(L, -1);
    if (!a) return 1;
    if (!a->readable) return luaL_error(L, "%s is write-only", a->name.c_str());
    // The accessor stays on the stack while it runs, as for instances.
    return detail::Guarded(L, StaticSite(a), [L, a] { return a->Get(L); });
}

// __newindex of class tables: static properties go to C++, other keys are
// stored in the table (scripts may extend class tables).
int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, LUA_ENVIRONINDEX);
    const Accessor* a = MemberAccessor(L, -1);
    if (!a) {
        luaL_checktype(L, 1, LUA_TTABLE);  // the class table, unless called by hand
        lua_settop(L, 3);
        lua_rawset(L, 1);
        return 0;
    }
    if (!a->writable) return luaL_error(L, "%s is read-only", a->name.c_str());
    return detail::Guarded(L, StaticSite(a), [L, a] {
        a->Set(L);
        return 0;
    });
}

// f with upvalue 1 the class name and the table at `table` as environment.
void PushIndexClosure(lua_State* L, lua_CFunction f, const char* className, int table) {
    lua_pushstring(L, className);
    lua_pushcclosure(L, f, 1);
    lua_pushvalue(L, table);
    lua_setfenv(L, -2);
}

int NoConstructor(lua_State* L) { return luaL_error(L, "%s has no constructor", CheckNameUpvalue(L, 1)); }

// Writes to what getmetatable() gives scripts for a bound class.
int ProtectedWrite(lua_State* L) {
    return luaL_error(L, "%s: the metatable of a bound class cannot be changed", CheckNameUpvalue(L, 1));
}

// getmetatable() on a bound class or its objects gives this read-only view
// instead of the metatable (it names the class as __name), so no script can
// change a class for every other script. The binder itself reads the real
// metatables with the raw API, which ignores __metatable.
void PushClassView(lua_State* L, const char* name) {
    lua_newuserdata(L, 0);
    lua_createtable(L, 0, 3);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__name");
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, name);
    lua_pushcclosure(L, &ProtectedWrite, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
}

int RawTrampoline(lua_State* L) {
    RawCall* call = UpvalueCxx<RawCall>(L, 1);
    return detail::Guarded(L, call->site, [L, call] { return call->fn(L); });
}

int BoxGC(lua_State* L) {
    if (ObjectBox* b = ToBox(L, 1)) {
        if (auto d = b->destroy) {
            b->destroy = nullptr;
            d(b);
        }
        b->ptr = nullptr;
        b->object = nullptr;
    }
    return 0;
}

int BoxToString(lua_State* L) {
    ObjectBox* b = ToBox(L, 1);
    if (!b) {
        lua_pushstring(L, luaL_typename(L, 1));
        return 1;
    }
    char buf[64];
    if (!b->Alive()) {
        lua_pushfstring(L, "%s (destroyed)", b->cls->name.c_str());
    } else if (b->holder == Holder::Engine) {
        lua_pushfstring(L, "%s: %s", b->cls->name.c_str(), b->object->GetName().c_str());
    } else {
        std::snprintf(buf, sizeof buf, "%p", b->ptr);
        lua_pushfstring(L, "%s: %s", b->cls->name.c_str(), buf);
    }
    return 1;
}

bool HasAccessors(lua_State* L, int t) {
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        const bool accessor = ToCxx<Accessor>(L, -1) != nullptr;
        lua_pop(L, 1);
        if (accessor) {
            lua_pop(L, 1);
            return true;
        }
    }
    return false;
}

// Copies the pairs of `from` missing in `to` (optionally functions only).
void CopyMissing(lua_State* L, int from, int to, bool functionsOnly, const char* skip) {
    lua_pushnil(L);
    while (lua_next(L, from) != 0) {
        bool take = !functionsOnly || lua_isfunction(L, -1);
        if (take && skip && lua_type(L, -2) == LUA_TSTRING && std::string_view(lua_tostring(L, -2)) == skip) {
            take = false;
        }
        if (take) {
            lua_pushvalue(L, -2);
            lua_rawget(L, to);
            const bool missing = lua_isnil(L, -1);
            lua_pop(L, 1);
            if (missing) {
                lua_pushvalue(L, -2);
                lua_pushvalue(L, -2);
                lua_rawset(L, to);
            }
        }
        lua_pop(L, 1);
    }
}

}  // namespace

// The general road of __index of objects of a class with properties.
int InstanceIndex(lua_State* L) {
    // The VM passes (object, key): the key is looked up in place.
    if (lua_gettop(L) != 2) [[unlikely]]
        lua_settop(L, 2);
    lua_rawget(L, LUA_ENVIRONINDEX);
    const Accessor* a = MemberAccessor(L, -1);
    if (!a) return 1;  // a method, or nil for an unknown member
    if (!a->readable) return luaL_error(L, "%s is write-only", a->name.c_str());
    // The accessor stays below the value it pushes.
    return detail::Guarded(L, InstanceSite(a), [L, a] { return a->Get(L); });
}

// __newindex of objects; environment: the members.
int InstanceNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, LUA_ENVIRONINDEX);
    const Accessor* a = MemberAccessor(L, -1);
    if (!a) {
        const char* owner = CheckNameUpvalue(L, 1);
        if (lua_isfunction(L, -1)) return luaL_error(L, "%s: cannot assign to method '%s'", owner, KeyText(L, 2));
        return luaL_error(L, "%s has no field or property '%s'", owner, KeyText(L, 2));
    }
    if (!a->writable) return luaL_error(L, "%s is read-only", a->name.c_str());
    // The accessor may stay: the new value is read at 3.
    return detail::Guarded(L, InstanceSite(a), [L, a] {
        a->Set(L);
        return 0;
    });
}

void PushNamedTable(lua_State* L, std::string_view name) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        std::string_view part =
            name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty()) {
            lua_pop(L, 1);
            throw Error("bad export name '" + std::string(name) + "'");
        }
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        } else if (!lua_istable(L, -1)) {
            lua_pop(L, 2);
            throw Error("export name '" + std::string(name) + "' clashes with a global that is not a table");
        }
        lua_remove(L, -2);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
}

void OpenClass(lua_State* L, const ClassInfo* cls, std::string_view name, ClassTables* t) {
    luaL_checkstack(L, 12, "class registration");
    if (PushClassMetatable(L, cls)) {
        t->mt = lua_gettop(L);
        lua_getfield(L, t->mt, "__members");
        t->members = lua_gettop(L);
        lua_getfield(L, t->mt, "__class");
        t->table = lua_gettop(L);
        lua_getmetatable(L, t->table);
        t->staticMt = lua_gettop(L);
        lua_getfield(L, t->staticMt, "__props");
        t->staticProps = lua_gettop(L);
        return;
    }
    const std::string cname(name);
    lua_newtable(L);
    t->mt = lua_gettop(L);
    lua_newtable(L);
    t->members = lua_gettop(L);
    PushNamedTable(L, name);
    t->table = lua_gettop(L);
    if (!lua_getmetatable(L, t->table)) lua_newtable(L);
    t->staticMt = lua_gettop(L);
    lua_newtable(L);
    t->staticProps = lua_gettop(L);

    lua_pushstring(L, cname.c_str());
    lua_setfield(L, t->mt, "__name");
    lua_pushvalue(L, t->members);
    lua_setfield(L, t->mt, "__members");
    lua_pushvalue(L, t->table);
    lua_setfield(L, t->mt, "__class");
    lua_pushcfunction(L, &BoxGC);
    lua_setfield(L, t->mt, "__gc");
    lua_pushcfunction(L, &BoxToString);
    lua_setfield(L, t->mt, "__tostring");
    PushIndexClosure(L, &InstanceNewIndex, cname.c_str(), t->members);
    lua_setfield(L, t->mt, "__newindex");
    lua_pushvalue(L, t->members);
    lua_setfield(L, t->mt, "__index");

    lua_pushvalue(L, t->staticProps);
    lua_setfield(L, t->staticMt, "__props");
    PushIndexClosure(L, &StaticIndex, cname.c_str(), t->staticProps);
    lua_setfield(L, t->staticMt, "__index");
    PushIndexClosure(L, &StaticNewIndex, cname.c_str(), t->staticProps);
    lua_setfield(L, t->staticMt, "__newindex");
    lua_pushstring(L, cname.c_str());
    lua_pushcclosure(L, &NoConstructor, 1);
    lua_setfield(L, t->staticMt, "__call");
    PushClassView(L, cname.c_str());
    lua_pushvalue(L, -1);
    lua_setfield(L, t->mt, "__metatable");
    lua_setfield(L, t->staticMt, "__metatable");
    lua_pushvalue(L, t->staticMt);
    lua_setmetatable(L, t->table);

    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_pushvalue(L, t->mt);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void RefreshIndex(lua_State* L, const ClassTables& t, const IndexFunctions& fns) {
    // Without properties the VM reads methods from the table directly.
    if (HasAccessors(L, t.members)) {
        lua_pushliteral(L, "__name");
        lua_rawget(L, t.mt);
        PushIndexClosure(L, fns.index, lua_tostring(L, -1), t.members);
        lua_setfield(L, t.mt, "__index");
        PushIndexClosure(L, fns.newIndex, lua_tostring(L, -1), t.members);
        lua_setfield(L, t.mt, "__newindex");
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, t.members);
    lua_setfield(L, t.mt, "__index");
}

void IndexProperties(lua_State* L, const ClassTables& t, ClassInfo* cls) {
    static char key;
    luaL_checkstack(L, 8, "class registration");
    const int top = lua_gettop(L);
    // What an earlier registration of the class in this state filed goes.
    lua_pushlightuserdata(L, &key);
    lua_rawget(L, t.mt);
    if (PropertyKeys* old = ToCxx<PropertyKeys>(L, -1)) old->Release();
    lua_settop(L, top);
    lua_pushlightuserdata(L, &key);
    if (!HasAccessors(L, t.members)) {
        lua_pushnil(L);
        lua_rawset(L, t.mt);
        return;
    }
    auto* owner = NewCxx<PropertyKeys>(L, cls);
    lua_newtable(L);  // key string -> accessor, both kept alive
    const int kept = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t.members) != 0) {
        // Only string keys: a key's address names it (lua_topointer gives a
        // string's own object, unique while it lives).
        CxxHeader* hdr = CxxHeaderAt(L, -1);
        if (lua_type(L, -2) == LUA_TSTRING && hdr && hdr->kind == &kCxxKind<Accessor> && hdr->obj) {
            cls->properties.Add(lua_topointer(L, -2), hdr, owner);
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rawset(L, kept);
        }
        lua_pop(L, 1);
    }
    lua_setfenv(L, -2);
    lua_rawset(L, t.mt);  // mt[key] = owner
    lua_settop(L, top);
}

void AddCallable(lua_State* L, int table, const char* key, const std::string& fullName, const ClassInfo* owner,
                 int base, bool method, std::shared_ptr<const Callable> c) {
    lua_pushstring(L, key);
    lua_rawget(L, table);
    OverloadSet* existing = ToOverloadSet(L, -1);
    lua_pop(L, 1);
    if (existing && existing->owner == owner && existing->base == base) {
        existing->overloads.push_back(std::move(c));
        existing->single = nullptr;
        return;
    }
    OverloadSet set;
    set.name = fullName;
    set.owner = owner;
    set.base = base;
    set.method = method;
    set.overloads.push_back(std::move(c));
    lua_pushstring(L, key);
    PushOverloadSet(L, std::move(set));
    lua_rawset(L, table);
}

void PushRawFunction(lua_State* L, const std::string& fullName, lua_CFunction f, bool method) {
    RawCall* call = NewCxx<RawCall>(L, RawCall{fullName, f, {}});
    call->site.name = call->name.c_str();
    call->site.first = method ? 2 : 1;
    call->site.self = method ? 1 : 0;
    call->site.colonHint = method;
    lua_pushcclosure(L, &RawTrampoline, 1);
}

void InheritFrom(lua_State* L, const ClassTables& t, const ClassInfo* base, const IndexFunctions& fns) {
    ClassTables b;
    if (!PushClassMetatable(L, base)) {
        throw Error("base class " + base->name + " must be registered before its derived classes");
    }
    lua_pop(L, 1);
    const int top = lua_gettop(L);
    OpenClass(L, base, base->name, &b);
    CopyMissing(L, b.members, t.members, false, nullptr);
    CopyMissing(L, b.table, t.table, true, "New");
    CopyMissing(L, b.staticProps, t.staticProps, false, nullptr);
    lua_settop(L, top);
    RefreshIndex(L, t, fns);
}

}  // namespace detail

Namespace::Namespace(lua_State* L, std::string_view name) : m_L(L), m_top(lua_gettop(L)), m_name(name) {
    detail::PushNamedTable(L, name);
    m_table = lua_gettop(L);
}

}  // namespace script
