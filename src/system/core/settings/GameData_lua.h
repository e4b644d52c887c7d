#pragma once
// Script export of GameData.

struct lua_State;

void RegisterGameData(lua_State* L);
