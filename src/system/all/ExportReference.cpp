#include "system/all/ExportReference.h"

#include "system/all/ExportWords.h"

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

const script::Accessor* AccessorAt(lua_State* L, int idx) { return script::ToCxx<script::Accessor>(L, idx); }

// An exported class by its script name (the name is the C++ type's until
// the class is registered); otherwise the plain kind.
std::string KindText(const std::string& kind, const script::ClassInfo* cls) {
    if (!cls || cls->name.empty() || cls->name == cls->type.name()) return kind;
    const bool orNil = !kind.empty() && kind.back() == '?';
    return cls->name + (orNil ? "?" : "");
}

void Arities(lua_State* L, int idx, ExportMember& m) {
    if (const script::OverloadSet* set = script::ToOverloadSet(L, idx)) {
        for (const auto& c : set->overloads) {
            m.arities.emplace_back(c->minArgs, c->maxArgs);
            std::vector<std::string> kinds;
            for (size_t i = 0; i < c->argKinds.size(); ++i)
                kinds.push_back(KindText(c->argKinds[i], i < c->argClasses.size() ? c->argClasses[i] : nullptr));
            m.argKinds.push_back(std::move(kinds));
            m.resultKinds.push_back(KindText(c->resultKind, c->resultClass));
        }
    } else {
        m.arities.emplace_back(-1, -1);
        m.argKinds.emplace_back();
        m.resultKinds.emplace_back();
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

std::vector<std::string> SplitNames(const char* text) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = text; p && *p; ++p) {
        if (*p == ',') {
            out.push_back(cur);
            cur.clear();
        } else if (*p != ' ' || !cur.empty()) {
            cur += *p;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// "(number, string[, boolean])" per overload, "name: kind" where the words
// name the parameters; the bracketed ones may be left out.
std::string AritiesText(const ExportMember& m, const ExportWord* words) {
    const std::vector<std::string> names = SplitNames(words ? words->params : nullptr);
    std::string out;
    for (size_t i = 0; i < m.arities.size(); ++i) {
        const auto [lo, hi] = m.arities[i];
        if (!out.empty()) out += " | ";
        const std::vector<std::string>* kinds = i < m.argKinds.size() ? &m.argKinds[i] : nullptr;
        if (lo >= 0 && kinds && kinds->size() == static_cast<size_t>(hi)) {
            out += "(";
            for (int k = 0; k < hi; ++k) {
                if (k == lo) out += "[";
                if (k > 0) out += ", ";
                const size_t at = static_cast<size_t>(k);
                if (at < names.size() && names.size() >= static_cast<size_t>(hi)) out += names[at] + ": ";
                out += (*kinds)[at];
            }
            if (hi > lo) out += "]";
            out += ")";
        } else if (lo < 0) {
            // A raw function: the words give its parameters whole, kinds included.
            out += words && *words->params ? "(" + std::string(words->params) + ")" : "(...)";
        } else if (lo == hi) {
            out += "(" + std::to_string(lo) + ")";
        } else {
            out += "(" + std::to_string(lo) + "-" + std::to_string(hi) + ")";
        }
    }
    return out;
}

// " -> kind" when the overloads return something (one kind, or each
// overload's, "a | b"), or what the words say a raw function returns.
std::string ResultText(const ExportMember& m, const ExportWord* words) {
    if (words && *words->returns) return std::string(" -> ") + words->returns;
    std::vector<std::string> kinds;
    for (const std::string& r : m.resultKinds)
        if (!r.empty() && std::find(kinds.begin(), kinds.end(), r) == kinds.end()) kinds.push_back(r);
    std::string out;
    for (const std::string& k : kinds) out += (out.empty() ? " -> " : " | ") + k;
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
         "Generated from the bindings and the words beside them (src/system/all/ExportWords.cpp)\n"
         "by the build (target `script_api`); do not edit.\n"
         "Static members are called with a dot (`Class.Member(...)`), instance members with a\n"
         "colon (`obj:Member(...)`); properties are read and written as `obj.name`.\n"
         "Parameters read `name: kind` per overload (`a | b` for two), with the ones that may be\n"
         "left out in brackets; `-> kind` is what a call returns. A kind is a Lua type, a class\n"
         "name for an object of that class, `value` for any Lua value; `?` means nil is taken\n"
         "too. `(...)` is a function whose parameters the binder cannot see.\n";
    for (const ExportClass& c : classes) {
        o << "\n## " << c.name << (c.isClass ? "" : " (table)") << "\n\n";
        if (const char* about = ExportWords::About(c.name)) o << about << "\n\n";
        if (c.members.empty()) o << "No members.\n";
        for (const ExportMember& m : c.members) {
            const ExportWord* words = ExportWords::Find(c.name, m.name);
            o << "- ";
            switch (m.kind) {
                case Kind::Constructor:
                    o << "constructor `" << c.name << AritiesText(m, words) << "`";
                    break;
                case Kind::Method:
                    o << (m.isStatic ? "static method `" : "method `") << m.name << AritiesText(m, words)
                      << ResultText(m, words) << "`";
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
            if (words && *words->text) o << ": " << words->text;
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
