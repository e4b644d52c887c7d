/*
 * Gives scripts the bloom instance and its tuning values. Reading Instance does the same as
 * calling GetInstance, so it can add the component to the main camera. Assigning IsActice runs
 * SetFXActive and thus also switches the component.
 */
#include "script/Class.h"
#include "engine/SwitchableComponent.h"
#include "system/effects/IMGE_Bloom.h"

void RegisterIMGE_Bloom(lua_State* L) {
    using B = IMGE_Bloom;
    script::Class<B>(L, "IMGE_Bloom")
        .Base<engine::SwitchableComponent>()
        .StaticMethod("GetInstance", [] { return engine::Ref<B>(B::GetInstance()); })
        .StaticProperty("Instance", [] { return engine::Ref<B>(B::GetInstance()); })
        .Method("SetFXActive", &B::SetFXActive)
        .Property("IsActice", &B::IsActice, &B::SetFXActive)
        .Field("intensity", &B::intensity)
        .Field("colorMix", &B::colorMix)
        .Field("colorMixBlend", &B::colorMixBlend)
        .Field("agonyTint", &B::agonyTint)
        .Field("bloomShader", &B::bloomShader)
        .Field("apply", &B::apply);
}
