#pragma once
// Script export of the PC window's quit flags.

struct lua_State;

void RegisterWindowsRatio(lua_State* L);
