#pragma once
// Script exports of the device information and its four variants.

struct lua_State;

void RegisterPhoneInfo(lua_State* L);
void RegisterPhoneInfoAndroid(lua_State* L);
void RegisterPhoneInfoIOS(lua_State* L);
void RegisterPhoneInfoDefault(lua_State* L);
void RegisterPhoneInfoWindows(lua_State* L);
