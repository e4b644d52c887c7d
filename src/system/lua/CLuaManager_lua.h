#pragma once

struct lua_State;

// getInstance, reInitLua, doTaskNextFrame and QuitGame only: the scripts
// cannot reach callFunction or callLuaFunc.
void RegisterCLuaManager(lua_State* L);
