#include "script/Class.h"

#include <cstdio>

namespace script {
namespace detail {

namespace {

using AccessorPtr = std::unique_ptr<Accessor>;

const Accessor* ToAccessor(lua_State* L, int idx) {
    auto* p = ToCxx<AccessorPtr>(L, idx);
    return p ? p->get() : nullptr;
}

std::string ValueError(const Accessor& a, const std::exception& e) {
    if (dynamic_cast<const ArgError*>(&e)) return a.name + ": bad value (" + e.what() + ")";
    return a.name + ": " + e.what();
}

// __index of objects of a class with properties; upvalue: the members.
int InstanceIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    const Accessor* a = ToAccessor(L, -1);
    if (!a) return 1;  // a method, or nil for an unknown member
    // The accessor stays below the value it pushes.
    std::string err;
    if (!a->readable) {
        err = a->name + " is write-only";
    } else {
        try {
            return a->Get(L);
        } catch (const std::exception& e) {
            err = ValueError(*a, e);
        }
    }
    RaiseError(L, err);
}

// __newindex of objects; upvalues: the members, the class name.
int InstanceNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    const Accessor* a = ToAccessor(L, -1);
    // The accessor may stay: the new value is read at 3.
    std::string err;
    if (!a) {
        const bool isMethod = lua_isfunction(L, -1);
        const char* key = lua_isstring(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2);
        err = std::string(lua_tostring(L, lua_upvalueindex(2))) +
              (isMethod ? ": cannot assign to method '" : " has no field or property '") + key + "'";
    } else if (!a->writable) {
        err = a->name + " is read-only";
    } else {
        try {
            a->Set(L);
            return 0;
        } catch (const std::exception& e) {
            err = ValueError(*a, e);
        }
    }
    RaiseError(L, err);
}

// __index of class tables; upvalue: static props.
int StaticIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    const Accessor* a = ToAccessor(L, -1);
    if (!a) return 1;
    lua_pop(L, 1);
    std::string err;
    if (!a->readable) {
        err = a->name + " is write-only";
    } else {
        try {
            return a->Get(L);
        } catch (const std::exception& e) {
            err = ValueError(*a, e);
        }
    }
    RaiseError(L, err);
}

// __newindex of class tables: static properties go to C++, other keys are
// stored in the table (scripts may extend class tables).
int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    const Accessor* a = ToAccessor(L, -1);
    lua_pop(L, 1);
    if (!a) {
        lua_settop(L, 3);
        lua_rawset(L, 1);
        return 0;
    }
    std::string err;
    if (!a->writable) {
        err = a->name + " is read-only";
    } else {
        try {
            a->Set(L);
            return 0;
        } catch (const std::exception& e) {
            err = ValueError(*a, e);
        }
    }
    RaiseError(L, err);
}

int NoConstructor(lua_State* L) {
    std::string err = std::string(lua_tostring(L, lua_upvalueindex(1))) + " has no constructor";
    RaiseError(L, err);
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
        const bool accessor = ToAccessor(L, -1) != nullptr;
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

void PushNamedTable(lua_State* L, std::string_view name) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (start <= name.size()) {
        size_t dot = name.find('.', start);
        std::string_view part = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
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
    lua_pushvalue(L, t->members);
    lua_pushstring(L, cname.c_str());
    lua_pushcclosure(L, &InstanceNewIndex, 2);
    lua_setfield(L, t->mt, "__newindex");
    lua_pushvalue(L, t->members);
    lua_setfield(L, t->mt, "__index");

    lua_pushvalue(L, t->staticProps);
    lua_setfield(L, t->staticMt, "__props");
    lua_pushvalue(L, t->staticProps);
    lua_pushcclosure(L, &StaticIndex, 1);
    lua_setfield(L, t->staticMt, "__index");
    lua_pushvalue(L, t->staticProps);
    lua_pushcclosure(L, &StaticNewIndex, 1);
    lua_setfield(L, t->staticMt, "__newindex");
    lua_pushstring(L, cname.c_str());
    lua_pushcclosure(L, &NoConstructor, 1);
    lua_setfield(L, t->staticMt, "__call");
    lua_pushvalue(L, t->staticMt);
    lua_setmetatable(L, t->table);

    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_pushvalue(L, t->mt);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void RefreshIndex(lua_State* L, const ClassTables& t) {
    lua_pushvalue(L, t.members);
    // Without properties the VM reads methods from the table directly.
    if (HasAccessors(L, t.members)) lua_pushcclosure(L, &InstanceIndex, 1);
    lua_setfield(L, t.mt, "__index");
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

void AddAccessor(lua_State* L, int propsTable, const char* key, std::unique_ptr<Accessor> a) {
    lua_pushstring(L, key);
    NewCxx<AccessorPtr>(L, std::move(a));
    lua_rawset(L, propsTable);
}

void InheritFrom(lua_State* L, const ClassTables& t, const ClassInfo* base) {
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
    RefreshIndex(L, t);
}

}  // namespace detail

Namespace::Namespace(lua_State* L, std::string_view name) : m_L(L), m_top(lua_gettop(L)), m_name(name) {
    detail::PushNamedTable(L, name);
    m_table = lua_gettop(L);
}

}  // namespace script
