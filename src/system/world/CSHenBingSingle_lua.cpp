/*
 * Exposes Play, Stop and the parentTransform field of CSHenBingSingle to Lua, on top of its base
 * class.
 */
#include "script/Class.h"
#include "system/world/CSHenBingSingle.h"

void RegisterCSHenBingSingle(lua_State* L) {
    using S = CSHenBingSingle;
    script::Class<S>(L, "CSHenBingSingle")
        .Base<engine::SwitchableComponent>()
        .Method("Play", &S::Play)
        .Method("Stop", &S::Stop)
        .Field("parentTransform", &S::parentTransform);
}
