/*
 * Declares the function that registers the hot-update manager with a Lua state.
 */
#pragma once
struct lua_State;
void RegisterCHotfixManagerNew(lua_State* L);
