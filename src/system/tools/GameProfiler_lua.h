#pragma once
// Script export of the frame-rate monitor.

struct lua_State;

void RegisterGameProfiler(lua_State* L);
