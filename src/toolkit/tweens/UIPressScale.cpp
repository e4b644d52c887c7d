/*
 * Multiplies the captured scale by the pose's factors, so repeated presses do not compound.
 */
#include "toolkit/tweens/UIPressScale.h"

#include "engine/ComponentFields.h"
#include "toolkit/tweens/ScaleTween.h"

namespace toolkit {

void UIPressScale::DeclareFields(engine::Fields<UIPressScale>& f) {
    f.Base<UIPressMotion>().Field("hover", &UIPressScale::hover).Field("pressed", &UIPressScale::pressed);
}

using engine::Vector3;

void UIPressScale::Capture(engine::GameObject& target) { mScale = target.GetTransform()->GetLocalScale(); }

void UIPressScale::Apply(engine::GameObject& target, Pose pose, bool instant) {
    const Vector3 f = pose == Pose::Hover ? hover : pose == Pose::Pressed ? pressed : Vector3::one();
    // A first scale of 2 with hover 1.1 gives 2.2; Normal uses ones and returns to 2.
    const Vector3 to = Vector3::Scale(mScale, f);
    TweenTo<ScaleTween>(target, target.GetTransform()->GetLocalScale(), to, instant);
    // TweenTo sets no value when instant or without a duration.
    if (instant || duration <= 0) target.GetTransform()->SetLocalScale(to);
}

}  // namespace toolkit
