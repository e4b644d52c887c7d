#pragma once
// Script export of CSendPoint.

struct lua_State;

void RegisterCSendPoint(lua_State* L);
