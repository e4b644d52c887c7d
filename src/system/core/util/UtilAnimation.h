#pragma once
// The named state of a clip-based animation component.

#include <memory>
#include <string_view>

#include "engine/Animation.h"

class UtilAnimation {
public:
    // None when the component is missing or has no such clip.
    static std::shared_ptr<engine::AnimationState> GetState(engine::Animation* animation, std::string_view name);
};
