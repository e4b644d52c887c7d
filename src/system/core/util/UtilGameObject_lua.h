#pragma once
// Script export of UtilGameObject.

struct lua_State;

void RegisterUtilGameObject(lua_State* L);
