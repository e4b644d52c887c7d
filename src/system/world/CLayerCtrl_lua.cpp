/*
 * Exposes the two layers and the once switch to Lua; mLastLayer stays internal.
 */
#include "script/Class.h"
#include "system/world/CLayerCtrl.h"

void RegisterCLayerCtrl(lua_State* L) {
    using C = CLayerCtrl;
    script::Class<C>(L, "CLayerCtrl")
        .Base<engine::SwitchableComponent>()
        .Field("layerShow", &C::layerShow)
        .Field("layerHide", &C::layerHide)
        .Field("once", &C::once);
}
