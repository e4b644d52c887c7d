/*
 * Binds the loading bar's motion to Lua, where a changed INTERVAL reaches a bar only through
 * ResetInterval or on waking with speed 0.
 */
#include "script/Class.h"
#include "system/launcher/screens/UILoadProgress.h"

void RegisterUILoadProgress(lua_State* L) {
    using P = UILoadProgress;
    script::Class<P>(L, "UILoadProgress")
        .Base<engine::Behaviour>()
        .Method("updateProgress", &P::updateProgress)
        .Method("updateProgressReal", &P::updateProgressReal)
        .Method("SetInterval", &P::SetInterval)
        .Method("ResetInterval", &P::ResetInterval)
        .StaticField("INTERVAL", &P::INTERVAL)
        .Field("IsActive", &P::IsActive);
}
