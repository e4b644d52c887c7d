#pragma once

struct lua_State;

// The constructor and one setter per field (no getters).
void RegisterCEventDelegate(lua_State* L);
