#pragma once
// Script export of CByteBuffer. Byte arrays cross as Lua strings (binary
// safe); where a byte array is taken, a table of numbers 0-255 is accepted too.

#include "script/Stack.h"

#include <cstdint>
#include <vector>

struct lua_State;

struct LuaBytes {
    std::vector<uint8_t> bytes;
    bool absent = false;  // nil was passed
};

template <>
struct script::Stack<LuaBytes> {
    static constexpr const char* kKind = "string";  // or a table of byte numbers
    static void Push(lua_State* L, const LuaBytes& v);
    static LuaBytes Check(lua_State* L, int idx);
    static int Match(lua_State* L, int idx);
};

void RegisterCByteBuffer(lua_State* L);
