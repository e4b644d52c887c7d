/*
 * Maps clip names and tags to playable units and drives one current animation on the animator.
 * bulid makes a unit per clip, onAwake indexes the units by full name and by tag, and play looks
 * only in those two indexes, so onAwake has to come first. updateAnimation advances the current
 * unit unless paused and, once it is over, calls the callback given to play.
 */
#include "system/world/CAnimationMotion.h"

#include <utility>

#include "engine/Log.h"
#include "system/core/util/UtilAnimator.h"

// "hero_run" gives "run" and "a_b_c" gives "c". Without an underscore only the first character is
// dropped, so "run" gives "un".
std::string CAnimationMotion::TagOf(const std::string& name) {
    const size_t pos = name.rfind('_');
    if (pos == std::string::npos) return name.empty() ? std::string() : name.substr(1);
    return name.substr(pos + 1);
}

void CAnimationMotion::bulid() {
    lstAniamtion.clear();
    if (!m_Animation) return;
    for (const auto& clip : m_Animation->GetAnimationClips()) {
        if (clip) lstAniamtion.push_back(std::make_shared<UnitAnimation>(clip->GetName(), clip->length, uid));
    }
}

void CAnimationMotion::onAwake() {
    m_dicAnimation.clear();
    // A list filled beforehand is kept, and its wrap modes are applied to the clips below.
    if (lstAniamtion.empty()) bulid();
    for (const Clip& state : lstAniamtion) {
        // Without a controller getClip gives null, so nothing is indexed.
        engine::Ref<engine::AnimationClip> clip = getClip(state->m_strNames);
        if (!clip) continue;
        clip->wrapMode = state->wrapMode;
        // A clash leaves the first clip where it was and keeps indexing, so
        // every clip stays playable by its full name.
        if (!m_dicAnimation.emplace(state->m_strNames, state).second) {
            engine::Log::Warning("CAnimationMotion: the clip name " + state->m_strNames +
                                 " is there twice; only the first plays by name");
            continue;
        }
        const std::string tag = TagOf(state->m_strNames);
        auto [it, added] = m_dicTagAnimation.emplace(tag, state);
        if (!added && it->second != state) {
            engine::Log::Warning("CAnimationMotion: the clips " + it->second->m_strNames + " and " + state->m_strNames +
                                 " share the tag " + tag + "; the tag plays " + it->second->m_strNames);
        }
    }
}

void CAnimationMotion::setUid() {
    for (const Clip& c : lstAniamtion) c->m_uid = uid;
}

engine::Ref<engine::AnimationClip> CAnimationMotion::getClip(const std::string& name) const {
    if (!m_Animation || !m_Animation->HasController()) return nullptr;
    for (const auto& clip : m_Animation->GetAnimationClips()) {
        if (clip && clip->GetName() == name) return clip;
    }
    return nullptr;
}

// Full names win over tags. The list comes last and also finds units that onAwake could not index,
// which play does not start.
CAnimationMotion::Clip CAnimationMotion::getAnimation(const std::string& name) const {
    if (auto it = m_dicAnimation.find(name); it != m_dicAnimation.end()) return it->second;
    if (auto it = m_dicTagAnimation.find(name); it != m_dicTagAnimation.end()) return it->second;
    for (const Clip& c : lstAniamtion) {
        if (c->m_strNames == name) return c;
    }
    return nullptr;
}

CAnimationMotion::Clip CAnimationMotion::getAnimationByIndex(int index) const {
    if (index < 0 || index >= lstAniamtionCount()) return nullptr;
    return lstAniamtion[static_cast<size_t>(index)];
}

void CAnimationMotion::play(const std::string& name, EVENT_ELEMENT callback) {
    Clip found;
    if (auto it = m_dicAnimation.find(name); it != m_dicAnimation.end())
        found = it->second;
    else if (auto tag = m_dicTagAnimation.find(name); tag != m_dicTagAnimation.end())
        found = tag->second;
    // An unknown name leaves the current animation and its callback untouched.
    if (!found) return;

    m_bIsPause = false;
    if (m_curAnimation && !m_curAnimation->IsOver()) m_curAnimation->reset();
    m_curAnimation = found;
    found->reset();
    // The former callback is dropped without being called.
    m_callBack = std::move(callback);

    if (!m_Animation) return;
    if (engine::Ref<engine::AnimationClip> clip = getClip(found->m_strNames); clip && clip->wrapMode != found->wrapMode)
        clip->wrapMode = found->wrapMode;
    m_Animation->SetSpeed(found->m_rate);
    m_bIsPlaying = true;
    found->setLoopTime();
    if (found->isCrossMode)
        UtilAnimator::ForceCrossFade(m_Animation.get(), found->m_strNames, found->m_FadeFactor, 0,
                                     engine::Animator::kNoTime);
    else
        m_Animation->Play(found->m_strNames);
}

void CAnimationMotion::pauseAnimation() {
    if (!m_curAnimation || m_curAnimation->IsOver()) return;
    m_bIsPause = true;
    if (m_Animation) m_Animation->SetSpeed(0);
}

void CAnimationMotion::continueAnimation() {
    if (!m_curAnimation || m_curAnimation->IsOver() || !m_bIsPause) return;
    m_bIsPause = false;
    // pauseAnimation set the speed to 0, so the unit's own rate is put back.
    if (m_Animation) m_Animation->SetSpeed(m_curAnimation->m_rate);
}

void CAnimationMotion::stopAnimation() {
    if (m_curAnimation) m_curAnimation->reset();
    // The callback stays stored but does not fire, since updateAnimation returns while this is
    // false.
    m_bIsPlaying = false;
}

void CAnimationMotion::updateAnimation() {
    if (!m_bIsPlaying || !m_curAnimation) return;
    if (m_curAnimation->IsOver()) {
        if (m_callBack) {
            // Emptied before the call, so it runs once per play and may itself call play without
            // the new callback being lost.
            EVENT_ELEMENT cb = std::exchange(m_callBack, EVENT_ELEMENT());
            cb(script::Value(uid));
        }
        return;
    }
    if (!m_bIsPause) m_curAnimation->update();
}
