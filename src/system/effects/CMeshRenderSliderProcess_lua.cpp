/*
 * Exposes the pair of bars to scripts. Assigning value goes through SetValue, so it reaches the
 * bars and not just a stored number.
 */
#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "system/effects/CMeshRenderSliderProcess.h"

void RegisterCMeshRenderSliderProcess(lua_State* L) {
    using C = CMeshRenderSliderProcess;
    script::Class<C>(L, "CMeshRenderSliderProcess")
        .Base<engine::SwitchableComponent>()
        .Property("value", &C::GetValue, &C::SetValue)
        .Field("strength", &C::strength)
        .Field("headBlood", &C::headBlood)
        .Field("backBlood", &C::backBlood);
}
