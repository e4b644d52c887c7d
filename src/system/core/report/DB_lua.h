#pragma once
// Script export of DB.

struct lua_State;

void RegisterDB(lua_State* L);
