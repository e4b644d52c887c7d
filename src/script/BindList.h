#pragma once
// An export list: registration functions, each registering one class (or a
// small group) with a Lua state. Lists are explicit, never filled by static
// constructors.

#include "script/Lua.h"

#include <vector>

namespace script {

using BindFunction = void (*)(lua_State* L);

struct BindEntry {
    const char* name;  // for messages ("CByteBuffer")
    BindFunction fn;
};

using BindList = std::vector<BindEntry>;

// Flag word of LuaServer::Init. Only the basic set exists: no extension
// libraries and no scan for further native Lua libraries.
enum : unsigned {
    kBindBasic = 0,
};

}  // namespace script
