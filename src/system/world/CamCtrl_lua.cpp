/*
 * Binds the follow camera controller to Lua, so scripts can reach its instance, tune distance and
 * view, and switch following on or off. Writes to IsFollow go through SetIsFollow, while
 * targetTransform, m_distance and m_rotationX are bound straight to the members, so no CamCtrl
 * setter sees a change made there.
 */
#include "script/Class.h"
#include "system/world/CamCtrl.h"

void RegisterCamCtrl(lua_State* L) {
    using C = CamCtrl;
    script::Class<C>(L, "CamCtrl")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", [] { return engine::Ref<C>(C::getInstance()); })
        .StaticProperty(
            "g_instance", [] { return C::g_instance; }, [](engine::Ref<C> c) { C::g_instance = std::move(c); })
        .Method("SetDistance", &C::SetDistance)
        .Method("SetDistanceAvatar", &C::SetDistanceAvatar)
        .Method("SetDistanceUpTarget", &C::SetDistanceUpTarget)
        .Method("SetVisibleRange", &C::SetVisibleRange)
        .Method("SetFieldOfView", &C::SetFieldOfView)
        .Field("targetTransform", &C::targetTransform)
        .Field("m_distance", &C::m_distance)
        .Field("m_rotationX", &C::m_rotationX)
        .Property(
            "shakeOrder", [](const C& c) { return c.shakeOrder; },
            [](C& c, std::shared_ptr<ShakeOrder> o) { c.shakeOrder = std::move(o); })
        .Property("IsFollow", &C::GetIsFollow, &C::SetIsFollow);
}
