#pragma once
// Script export of UtilAnimator.

struct lua_State;

void RegisterUtilAnimator(lua_State* L);
