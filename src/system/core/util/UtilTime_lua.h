#pragma once
// Script export of UtilTime.

struct lua_State;

void RegisterUtilTime(lua_State* L);
