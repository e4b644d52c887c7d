/*
 * Starts a named cross-fade once a transition still running on that layer has been brought to its
 * target state.
 */
#include "system/core/util/UtilAnimator.h"

#include "engine/GameObject.h"

void UtilAnimator::ForceCrossFade(engine::Animator* animator, std::string_view name, float transitionDuration,
                                  int32_t layer, float normalizedTime) {
    if (!animator || animator->IsDestroyed()) return;
    const engine::GameObject* go = animator->GetGameObject();
    if (!go || !go->IsActiveInHierarchy()) return;
    animator->Update(0.0f);
    const engine::AnimatorStateInfo next = animator->GetNextAnimatorStateInfo(layer);
    if (next.fullPathHash != 0) {
        animator->Play(next.fullPathHash, layer);
        // A zero-length update applies the jump before the new fade begins, without advancing
        // time.
        animator->Update(0.0f);
    }
    animator->CrossFade(name, transitionDuration, layer, normalizedTime);
}
