// Script exports of the map press and the joystick.

#include "script/Class.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/CJoySystemTween.h"
#include "system/ui/input/COnClick.h"

// Binds COnClick for the scripts. "Update" goes to the public Tick, so a script's call runs a step
// in addition to the frame's own. IsPress, HasTarget and IsClickUI are registered with a getter
// alone; of the setters, SetActive is the one exported.
void RegisterCOnClick(lua_State* L) {
    using C = COnClick;
    script::Class<C>(L, "COnClick")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", &C::getInstance)
        .StaticField("g_Instance", &C::g_Instance)
        .Method("SetActive", &C::SetActive)
        .Property("IsPress", &C::IsPress)
        .Property("HasTarget", &C::HasTarget)
        .Property("IsClickUI", &C::IsClickUI)
        // The per-frame step, run directly.
        .Method("Update", &C::Tick);
}

// Binds CJoySystem. "OnEnable" runs ResetKnob and nothing more: a script calling it puts the knob
// back but does not enable the component. IsActive is the property registered with a setter as
// well, and onInputComplete can be assigned but not read back.
void RegisterCJoySystem(lua_State* L) {
    using C = CJoySystem;
    script::Class<C>(L, "CJoySystem")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", &C::getInstance)
        .StaticField("g_instance", &C::g_instance)
        .Field("m_gJoy", &C::m_gJoy)
        .Field("m_gJoyPoint", &C::m_gJoyPoint)
        .Field("m_gJoyTween", &C::m_gJoyTween)
        .Field("deadZoom", &C::deadZoom)
        .Field("liveZoom", &C::liveZoom)
        .Field("feignZoom", &C::feignZoom)
        .Field("maxZoom", &C::maxZoom)
        .WriteOnlyProperty("onInputComplete", [](C& c, std::function<void()> f) { c.onInputComplete = std::move(f); })
        .Property("IsPress", &C::IsPress)
        .Property("HasTarget", &C::HasTarget)
        .ReadOnlyField("IsCanMove", &C::IsCanMove)
        .Property("VectorMove", &C::VectorMove)
        .Property("IsActive", &C::IsActive, &C::SetIsActive)
        // The per-frame step and the enable step's knob reset, run directly.
        .Method("Update", &C::Tick)
        .Method("OnEnable", &C::ResetKnob);
}

// Binds the CJoySystemTween singleton with its two mode switches and OnJoyComplete. Unlike the two
// classes above, it exports no instance field and no per-frame step.
void RegisterCJoySystemTween(lua_State* L) {
    using C = CJoySystemTween;
    script::Class<C>(L, "CJoySystemTween")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("getInstance", &C::getInstance)
        .Method("OpenTweenMode", &C::OpenTweenMode)
        .Method("OpenLockMode", &C::OpenLockMode)
        .Method("OnJoyComplete", &C::OnJoyComplete);
}
