#pragma once
// Script export of the local notifications.

struct lua_State;

void RegisterNotificationManager(lua_State* L);
