/*
 * Declares the function that makes TimeManager known to a Lua state.
 */
#pragma once

#include "script/Lua.h"

void RegisterTimeManager(lua_State* L);
