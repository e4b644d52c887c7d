#pragma once
// Script export of DateTime.

struct lua_State;

void RegisterDateTime(lua_State* L);
