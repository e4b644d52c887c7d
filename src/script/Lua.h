#pragma once
// The Lua 5.1 C API of LuaJIT, plus the small helpers every binding file uses.

#include <lua.hpp>

#include <string>
#include <string_view>

namespace script {

// Raises the Lua error `msg` from a C function. Call only outside any C++
// catch block: a long jump out of a handler is undefined behaviour.
[[noreturn]] void RaiseError(lua_State* L, std::string_view msg);

// The Lua type name of the value at idx, with our own classes named after the
// exported class ("CByteBuffer", "GameObject (destroyed)").
std::string TypeNameAt(lua_State* L, int idx);

}  // namespace script
