#include "system/all/ExportReference.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "script/Class.h"
#include "script/CxxObject.h"
#include "script/Function.h"
#include "script/LuaServer.h"

namespace {

using Kind = ExportMember::Kind;

const script::Accessor* AccessorAt(lua_State* L, int idx) {
    auto* p = script::ToCxx<std::unique_ptr<script::Accessor>>(L, idx);
    return p ? p->get() : nullptr;
}

void Arities(lua_State* L, int idx, ExportMember& m) {
    if (const script::OverloadSet* set = script::ToOverloadSet(L, idx)) {
        for (const auto& c : set->overloads) {
            m.arities.emplace_back(c->minArgs, c->maxArgs);
            m.argKinds.push_back(c->argKinds);
        }
    } else {
        m.arities.emplace_back(-1, -1);
        m.argKinds.emplace_back();
    }
}

// Pushes the table under a dotted global name, or nil.
void PushDotted(lua_State* L, const std::string& dotted) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (start <= dotted.size()) {
        const size_t dot = dotted.find('.', start);
        const std::string part = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        lua_getfield(L, -1, part.c_str());
        lua_remove(L, -2);
        if (dot == std::string::npos) return;
        start = dot + 1;
    }
}

// Class metatables in the registry (they carry __name, __members, __class):
// pushes a table of them by script name and returns the names.
std::set<std::string> PushClassMetatables(lua_State* L) {
    std::set<std::string> names;
    lua_newtable(L);
    const int byName = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_islightuserdata(L, -2) && lua_istable(L, -1)) {
            lua_getfield(L, -1, "__name");
            lua_getfield(L, -2, "__members");
            lua_getfield(L, -3, "__class");
            const bool isClass = lua_type(L, -3) == LUA_TSTRING && lua_istable(L, -2) && lua_istable(L, -1);
            std::string name = isClass ? lua_tostring(L, -3) : "";
            lua_pop(L, 3);
            if (isClass) {
                // Stored beside the registry: it must not change while it is walked.
                lua_pushvalue(L, -1);
                lua_setfield(L, byName, name.c_str());
                names.insert(std::move(name));
            }
        }
        lua_pop(L, 1);
    }
    return names;
}

void SortMembers(std::vector<ExportMember>& members) {
    auto rank = [](const ExportMember& m) { return m.kind == Kind::Constructor ? 0 : m.isStatic ? 1 : 2; };
    std::sort(members.begin(), members.end(), [&](const ExportMember& a, const ExportMember& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return a.name < b.name;
    });
}

// Static members: the class table's own entries, and its static properties.
void ReadStatics(lua_State* L, int table, ExportClass& c) {
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && !lua_istable(L, -1)) {
            ExportMember m;
            m.name = lua_tostring(L, -2);
            m.isStatic = true;
            if (lua_isfunction(L, -1)) {
                m.kind = m.name == "New" ? Kind::Constructor : Kind::Method;
                Arities(L, -1, m);
            } else {
                m.kind = Kind::Value;
                m.valueType = luaL_typename(L, -1);
            }
            c.members.push_back(std::move(m));
        }
        lua_pop(L, 1);
    }
    if (!lua_getmetatable(L, table)) return;
    lua_getfield(L, -1, "__props");
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            if (const script::Accessor* a = AccessorAt(L, -1); a && lua_type(L, -2) == LUA_TSTRING) {
                ExportMember m;
                m.name = lua_tostring(L, -2);
                m.kind = Kind::Property;
                m.isStatic = true;
                m.readable = a->readable;
                m.writable = a->writable;
                c.members.push_back(std::move(m));
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 2);
}

void ReadInstanceMembers(lua_State* L, int members, ExportClass& c) {
    lua_pushnil(L);
    while (lua_next(L, members) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            ExportMember m;
            m.name = lua_tostring(L, -2);
            if (const script::Accessor* a = AccessorAt(L, -1)) {
                m.kind = Kind::Property;
                m.readable = a->readable;
                m.writable = a->writable;
                c.members.push_back(std::move(m));
            } else if (lua_isfunction(L, -1)) {
                m.kind = Kind::Method;
                Arities(L, -1, m);
                c.members.push_back(std::move(m));
            }
        }
        lua_pop(L, 1);
    }
}

std::string AritiesText(const ExportMember& m) {
    std::string out;
    for (size_t i = 0; i < m.arities.size(); ++i) {
        const auto [lo, hi] = m.arities[i];
        if (!out.empty()) out += " | ";
        const std::vector<std::string>* kinds = i < m.argKinds.size() ? &m.argKinds[i] : nullptr;
        if (lo >= 0 && kinds && kinds->size() == static_cast<size_t>(hi)) {
            // (number, string[, boolean]): the bracketed ones may be left out.
            out += "(";
            for (int k = 0; k < hi; ++k) {
                if (k == lo) out += "[";
                if (k > 0) out += ", ";
                out += (*kinds)[static_cast<size_t>(k)];
            }
            if (hi > lo) out += "]";
            out += ")";
        } else if (lo < 0)
            out += "(...)";
        else if (lo == hi)
            out += "(" + std::to_string(lo) + ")";
        else
            out += "(" + std::to_string(lo) + "-" + std::to_string(hi) + ")";
    }
    return out;
}

}  // namespace

const ExportMember* ExportClass::Find(const std::string& member) const {
    for (const ExportMember& m : members)
        if (m.name == member) return &m;
    return nullptr;
}

std::vector<ExportClass> ExportReference::Describe(lua_State* L, const script::BindList& list) {
    const int top = lua_gettop(L);
    luaL_checkstack(L, 16, "ExportReference");
    const std::set<std::string> classNames = PushClassMetatables(L);
    const int byName = lua_gettop(L);
    std::vector<ExportClass> out;
    std::set<std::string> seen;
    auto describe = [&](const std::string& name) {
        if (!seen.insert(name).second) return;
        const int base = lua_gettop(L);
        ExportClass c;
        c.name = name;
        PushDotted(L, name);
        const int table = lua_gettop(L);
        if (!lua_istable(L, table)) {
            lua_settop(L, base);
            return;
        }
        ReadStatics(L, table, c);
        c.isClass = classNames.count(name) > 0;
        if (c.isClass) {
            lua_getfield(L, byName, name.c_str());
            lua_getfield(L, -1, "__members");
            ReadInstanceMembers(L, lua_gettop(L), c);
        }
        lua_settop(L, base);
        SortMembers(c.members);
        out.push_back(std::move(c));
    };
    for (const script::BindEntry& e : list) describe(e.name);
    for (const std::string& name : classNames) describe(name);
    lua_settop(L, top);
    return out;
}

std::string ExportReference::Markdown(const std::vector<ExportClass>& classes) {
    std::ostringstream o;
    o << "# Script API reference\n\n"
         "Generated from the bindings by the build (target `script_api`); do not edit.\n"
         "Static members are called with a dot (`Class.Member(...)`), instance members with a\n"
         "colon (`obj:Member(...)`); properties are read and written as `obj.name`.\n"
         "Argument counts are given per overload, `(1-2)` for a trailing default.\n";
    for (const ExportClass& c : classes) {
        o << "\n## " << c.name << (c.isClass ? "" : " (table)") << "\n\n";
        if (c.members.empty()) o << "No members.\n";
        for (const ExportMember& m : c.members) {
            o << "- ";
            switch (m.kind) {
                case Kind::Constructor:
                    o << "constructor `" << c.name << AritiesText(m) << "`";
                    break;
                case Kind::Method:
                    o << (m.isStatic ? "static method `" : "method `") << m.name << AritiesText(m) << "`";
                    break;
                case Kind::Property:
                    o << (m.isStatic ? "static property `" : "property `") << m.name << "` ("
                      << (m.readable && m.writable ? "read, write"
                          : m.readable             ? "read"
                                                   : "write")
                      << ")";
                    break;
                case Kind::Value:
                    o << "value `" << m.name << "` (" << m.valueType << ")";
                    break;
            }
            o << "\n";
        }
    }
    return o.str();
}

std::string ExportReference::Generate(const script::BindList& list) {
    script::LuaServer server(false);
    server.Init(list, nullptr, nullptr);
    while (server.IsRegistering()) server.Tick(0);
    return Markdown(Describe(server.State(), list));
}
