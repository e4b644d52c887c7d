#pragma once
// An avatar's animation part: drives its animator by clip name. One clip
// state per clip of the animator's controller, found by full name or by
// tag (the text after the last '_'), started directly or by cross-fading,
// advanced each frame, paused as animator speed 0, and a completion
// callback with the avatar's uid when the clip is over.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "system/core/callbacks/CallbackTypes.h"
#include "system/world/UnitAnimation.h"

class CAnimationMotion {
public:
    using Clip = std::shared_ptr<UnitAnimation>;

    std::vector<Clip> lstAniamtion;
    bool isDie = false;
    uint32_t uid = 0;
    engine::Ref<engine::Animator> m_Animation;
    std::map<std::string, Clip, std::less<>> m_dicAnimation;
    std::map<std::string, Clip, std::less<>> m_dicTagAnimation;
    Clip m_curAnimation;
    bool m_bIsPlaying = false;
    bool m_bIsPause = false;
    EVENT_ELEMENT m_callBack;

    // The tag of a clip name: after its last '_'; without one (or with only a
    // leading one) the name less its first character.
    static std::string TagOf(const std::string& name);

    void bulid();
    void onAwake();
    void setUid();

    engine::Ref<engine::AnimationClip> getClip(const std::string& name) const;
    Clip getAnimation(const std::string& name) const;
    Clip getAnimationByIndex(int index) const;
    std::vector<Clip> getAnimationAll() const { return lstAniamtion; }
    int lstAniamtionCount() const { return static_cast<int>(lstAniamtion.size()); }
    const Clip& CurrentAnimation() const { return m_curAnimation; }

    void play(const std::string& name, EVENT_ELEMENT callback = {});
    void pauseAnimation();
    void continueAnimation();
    void stopAnimation();
    void updateAnimation();
};
