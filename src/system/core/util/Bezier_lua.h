#pragma once
// Script export of Bezier.

struct lua_State;

void RegisterBezier(lua_State* L);
