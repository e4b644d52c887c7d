#pragma once
// What the scripts can reach, read back from a Lua state that registered the
// export lists: every class with its constructor, methods, properties and
// static members, and the plain tables (enumerations, namespaces) beside
// them. The script API reference is generated from this, and the tests
// compare it with what each class is meant to offer.

#include <string>
#include <vector>

#include "script/BindList.h"
#include "script/Lua.h"

struct ExportMember {
    enum class Kind { Constructor, Method, Property, Value };
    std::string name;
    Kind kind = Kind::Method;
    bool isStatic = false;
    // Properties: what the scripts may do with it.
    bool readable = false;
    bool writable = false;
    // Constructors and methods: argument counts of each overload (self not
    // counted); -1 when the binder cannot say (a raw Lua C function).
    std::vector<std::pair<int, int>> arities;
    // The Lua kinds of each overload's parameters (empty when unknown); an
    // exported class is named by its script name.
    std::vector<std::vector<std::string>> argKinds;
    // What each overload returns ("" for nothing, or when unknown).
    std::vector<std::string> resultKinds;
    // Values: the Lua type name ("number", ...).
    std::string valueType;
};

struct ExportClass {
    std::string name;
    // False for a plain table of values or functions (an enumeration).
    bool isClass = true;
    std::vector<ExportMember> members;  // sorted: constructor, statics, instance members

    const ExportMember* Find(const std::string& member) const;
};

class ExportReference {
public:
    // The classes of `list` in its order, then every other class the state
    // knows (the binding layer's engine types) by name.
    static std::vector<ExportClass> Describe(lua_State* L, const script::BindList& list);
    // A Markdown page of the classes.
    static std::string Markdown(const std::vector<ExportClass>& classes);
    // The reference of the program's whole export list, in a state of its
    // own (what the build step writes).
    static std::string Generate(const script::BindList& list);
};
