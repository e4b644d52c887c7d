#pragma once
// Script export of CMathX.

struct lua_State;

void RegisterCMathX(lua_State* L);
