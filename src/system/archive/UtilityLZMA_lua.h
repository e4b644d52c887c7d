#pragma once
// Script export of UtilityLZMA (in core: the zip target sits below the
// binding layer). Bytes cross as Lua strings.

struct lua_State;

void RegisterUtilityLZMA(lua_State* L);
