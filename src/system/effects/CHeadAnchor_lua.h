/*
 * Declares the function that registers the CHeadAnchor enum with Lua.
 */
#pragma once

#include "script/Lua.h"

void RegisterCHeadAnchor(lua_State* L);
