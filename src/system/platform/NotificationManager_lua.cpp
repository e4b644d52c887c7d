/*
 * Gives Lua scripts the reminder calls, with Instance as a static property rather than a method;
 * ParseTriggerTime and ResetForTests stay out of reach of scripts.
 */
#include "system/platform/NotificationManager_lua.h"

#include "script/Class.h"
#include "system/platform/NotificationManager.h"

void RegisterNotificationManager(lua_State* L) {
    using N = NotificationManager;
    script::Class<N>(L, "NotificationManager")
        .StaticProperty("Instance", &N::Instance)
        .Method("Register", &N::Register)
        .Method("Unregister", &N::Unregister)
        .Method("ClearAll", &N::ClearAll)
        .Method("UpdateWhenLoginComplete", &N::UpdateWhenLoginComplete)
        .Method("Dispose", &N::Dispose);
}
