#pragma once
// Script export of BigNumber.

struct lua_State;

void RegisterBigNumber(lua_State* L);
