#pragma once
// Script export of the second channel in launcher and cloud modes.

struct lua_State;

void RegisterGameRuxChannelAPI(lua_State* L);
