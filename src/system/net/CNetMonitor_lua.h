#pragma once
// Script exports of the game-side network monitor. CNet::CConnectionMonitor and
// CNet::CSocket are not exported.

#include "script/Lua.h"

void RegisterCNetMonitor(lua_State* L);
