#pragma once
// A cross-fade that always starts from a settled state: a transition still
// under way is finished first, so the new fade does not blend from a
// half-done one.

#include <cstdint>
#include <string_view>

#include "engine/Animator.h"

class UtilAnimator {
public:
    // Nothing when the animator's object is not active in the hierarchy.
    static void ForceCrossFade(engine::Animator* animator, std::string_view name, float transitionDuration,
                               int32_t layer = 0, float normalizedTime = engine::Animator::kNoTime);
};
