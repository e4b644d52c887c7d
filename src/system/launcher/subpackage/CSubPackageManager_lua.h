/*
 * Declares the registration of the sub-package downloader with a Lua state.
 */
#pragma once

#include "script/Lua.h"

void RegisterCSubPackageManager(lua_State* L);
