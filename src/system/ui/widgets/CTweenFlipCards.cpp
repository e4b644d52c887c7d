/*
 * Runs one of two rotation tweens at a time. Start fetches a tween for each face and leaves it
 * switched off; each play method then restarts its own tween and switches off the other.
 */
#include "system/ui/widgets/CTweenFlipCards.h"

#include "engine/GameObject.h"

namespace {
// Reuses the object's tween or adds one, disabled so that it waits for a play call; a missing
// object gives null, which the play methods check.
engine::Ref<toolkit::RotationTween> TweenOn(engine::GameObject* go) {
    if (!go) return nullptr;
    engine::Ref<toolkit::RotationTween> t = go->GetComponent<toolkit::RotationTween>();
    if (!t) t = go->AddComponent<toolkit::RotationTween>();
    t->SetEnabled(false);
    return t;
}
}  // namespace

void CTweenFlipCards::Start() {
    mPositiveTween = TweenOn(positive.get());
    mReverseTween = TweenOn(reverse.get());
}

void CTweenFlipCards::OnPlayPositive() {
    if (positive) positive->GetTransform()->SetLocalRotation(engine::Quaternion::identity());
    // The default posEuler turns this face edge-on, 90 degrees about y.
    if (reverse) reverse->GetTransform()->SetLocalRotation(engine::Quaternion::Euler(posEuler));
    if (mPositiveTween) {
        mPositiveTween->SetEnabled(true);
        mPositiveTween->ResetToBeginning();
        mPositiveTween->PlayForward();
    }
    if (mReverseTween) mReverseTween->SetEnabled(false);
}

void CTweenFlipCards::OnPlayReverse() {
    if (mReverseTween) {
        mReverseTween->SetEnabled(true);
        mReverseTween->ResetToBeginning();
        mReverseTween->PlayForward();
    }
    if (mPositiveTween) mPositiveTween->SetEnabled(false);
}
