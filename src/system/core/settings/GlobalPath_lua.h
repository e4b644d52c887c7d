#pragma once
// Script export of GlobalPath.

struct lua_State;

void RegisterGlobalPath(lua_State* L);
