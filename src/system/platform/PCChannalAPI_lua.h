#pragma once
// Script export of the game-hall channel.

struct lua_State;

void RegisterPCChannalAPI(lua_State* L);
