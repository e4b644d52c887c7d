#pragma once
// The Lua 5.1 C API of LuaJIT, plus the small helpers every binding file uses.

#include <lua.hpp>

#include <string>

namespace script {

// What the value at idx is, for messages: the exported class of one of our
// objects ("CByteBuffer"), the kind of a binder payload ("function
// descriptor"), else the Lua type name. *suffix receives " (destroyed)",
// " (finalised)" or "". Both texts live as long as the value; nothing is
// allocated, so error paths may use it with no C++ object alive.
const char* KindNameAt(lua_State* L, int idx, const char** suffix);

// The same as one text ("CByteBuffer", "GameObject (destroyed)").
std::string TypeNameAt(lua_State* L, int idx);

}  // namespace script
