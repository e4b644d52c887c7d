#pragma once
// Script exports of the SDK's parameter records.

struct lua_State;

void RegisterZebParams(lua_State* L);
void RegisterZebExtraGameData(lua_State* L);
void RegisterZebWebParams(lua_State* L);
