#pragma once
// Script exports of the SDK facade and its four variants.

struct lua_State;

void RegisterZebSDKInterface(lua_State* L);
void RegisterZebSDKInterfaceAndroid(lua_State* L);
void RegisterZebSDKInterfaceIOS(lua_State* L);
void RegisterZebSDKInterfaceWindows(lua_State* L);
void RegisterZebSDKInterfaceDefault(lua_State* L);
