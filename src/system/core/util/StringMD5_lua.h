#pragma once
// Script export of StringMD5.

struct lua_State;

void RegisterStringMD5(lua_State* L);
