#pragma once
// Script export of UtilAnimation.

struct lua_State;

void RegisterUtilAnimation(lua_State* L);
