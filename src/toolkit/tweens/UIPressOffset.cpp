/*
 * Works out each pose as the captured local position plus an offset, so repeated presses do not
 * add up.
 */
#include "toolkit/tweens/UIPressOffset.h"

#include "engine/ComponentFields.h"
#include "toolkit/tweens/PositionTween.h"

namespace toolkit {

void UIPressOffset::DeclareFields(engine::Fields<UIPressOffset>& f) {
    f.Base<UIPressMotion>().Field("hover", &UIPressOffset::hover).Field("pressed", &UIPressOffset::pressed);
}

using engine::Vector3;

void UIPressOffset::Capture(engine::GameObject& target) { mPosition = target.GetTransform()->GetLocalPosition(); }

void UIPressOffset::Apply(engine::GameObject& target, Pose pose, bool instant) {
    // From (10, 20, 0) the default press goes to (12, 18, 0).
    const Vector3 to = mPosition + (pose == Pose::Hover ? hover : pose == Pose::Pressed ? pressed : Vector3::zero());
    // An existing tween may be set to world space, but these points are local.
    if (engine::Ref<PositionTween> t = target.GetComponent<PositionTween>()) t->worldSpace = false;
    TweenTo<PositionTween>(target, target.GetTransform()->GetLocalPosition(), to, instant);
    if (instant || duration <= 0) target.GetTransform()->SetLocalPosition(to);
}

}  // namespace toolkit
