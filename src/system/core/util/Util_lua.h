#pragma once
// Script export of Util.

struct lua_State;

void RegisterUtil(lua_State* L);
