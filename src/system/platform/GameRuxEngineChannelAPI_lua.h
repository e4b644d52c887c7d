#pragma once
// Script export of the second channel through its engine library.

struct lua_State;

void RegisterGameRuxEngineChannelAPI(lua_State* L);
