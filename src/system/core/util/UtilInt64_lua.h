#pragma once
// Script export of UtilInt64.

struct lua_State;

void RegisterUtilInt64(lua_State* L);
