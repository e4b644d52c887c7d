/*
 * Looks up a named animation state, answering null for a missing or destroyed component.
 */
#include "system/core/util/UtilAnimation.h"

std::shared_ptr<engine::AnimationState> UtilAnimation::GetState(engine::Animation* animation, std::string_view name) {
    if (!animation || animation->IsDestroyed()) return nullptr;
    return animation->GetState(name);
}
