/*
 * Exports BloodSlider to Lua. Assigning value runs SetValue, which recomputes the target width;
 * writing a plain field such as length changes nothing until value is set again.
 */
#include "engine/SwitchableComponent.h"
#include "script/Class.h"
#include "system/effects/BloodSlider.h"

void RegisterBloodSlider(lua_State* L) {
    using C = BloodSlider;
    script::Class<C>(L, "BloodSlider")
        .Base<engine::SwitchableComponent>()
        .Property("value", &C::GetValue, &C::SetValue)
        .Field("length", &C::length)
        .Field("strength", &C::strength)
        .Field("headBlood", &C::headBlood)
        .Field("backBlood", &C::backBlood);
}
