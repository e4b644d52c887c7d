/*
 * Lets scripts write InterceptShutdown directly, while IsWantsToQuit reads through a getter, so a
 * true set during loading reads back false.
 */
#include "system/platform/WindowsRatio_lua.h"

#include "script/Class.h"
#include "system/platform/WindowsRatio.h"

void RegisterWindowsRatio(lua_State* L) {
    using W = WindowsRatio;
    script::Class<W>(L, "WindowsRatio")
        .Base<engine::SwitchableComponent>()
        .StaticField("InterceptShutdown", &W::InterceptShutdown)
        .StaticProperty("IsWantsToQuit", &W::IsWantsToQuit, &W::SetIsWantsToQuit);
}
