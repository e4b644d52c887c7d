/*
 * Declares the function that makes CCamera known to a Lua state.
 */
#pragma once

#include "script/Lua.h"

void RegisterCCamera(lua_State* L);
