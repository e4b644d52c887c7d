#pragma once
// Script export of UtilCamera.

struct lua_State;

void RegisterUtilCamera(lua_State* L);
