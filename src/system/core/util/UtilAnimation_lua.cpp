#include "system/core/util/UtilAnimation_lua.h"

#include "script/Class.h"
#include "system/core/util/UtilAnimation.h"

// The animation component and the state GetState hands out are registered
// here: no other export offers them (the engine list comes first).
void RegisterUtilAnimation(lua_State* L) {
    using engine::Animation;
    using engine::AnimationState;
    script::Class<Animation>(L, "Animation")
        .Base<engine::SwitchableComponent>()
        .Method("Play", &Animation::Play)
        .Method("IsPlaying", &Animation::IsPlaying)
        .Method("Stop", &Animation::Stop)
        .Property("clipCount", &Animation::GetClipCount);
    script::Class<AnimationState>(L, "AnimationState")
        .ReadOnlyField("name", &AnimationState::name)
        .ReadOnlyField("length", &AnimationState::length)
        .Field("speed", &AnimationState::speed)
        .Field("time", &AnimationState::time)
        .Field("weight", &AnimationState::weight)
        .Field("enabled", &AnimationState::enabled)
        .Property("normalizedTime", &AnimationState::GetNormalizedTime, &AnimationState::SetNormalizedTime);
    script::Class<UtilAnimation>(L, "UtilAnimation").StaticMethod("GetState", &UtilAnimation::GetState);
}
