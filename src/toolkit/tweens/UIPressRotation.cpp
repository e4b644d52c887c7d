/*
 * Adds the pose's angles to the captured rotation and tweens there the short way round.
 */
#include "toolkit/tweens/UIPressRotation.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "toolkit/tweens/RotationTween.h"

namespace toolkit {

void UIPressRotation::DeclareFields(engine::Fields<UIPressRotation>& f) {
    f.Base<UIPressMotion>().Field("hover", &UIPressRotation::hover).Field("pressed", &UIPressRotation::pressed);
}

using engine::Vector3;

void UIPressRotation::Capture(engine::GameObject& target) { mEuler = target.GetTransform()->GetLocalEulerAngles(); }

void UIPressRotation::Apply(engine::GameObject& target, Pose pose, bool instant) {
    const Vector3 to = mEuler + (pose == Pose::Hover ? hover : pose == Pose::Pressed ? pressed : Vector3::zero());
    // Euler angles read back in 0..360: start from the turn nearest the goal.
    Vector3 from = target.GetTransform()->GetLocalEulerAngles();
    // Shifts f by whole turns to within 180 of t: from 350 to 10 it gives -10, so the tween covers
    // 20 degrees instead of 340.
    auto near = [](float f, float t) { return f + 360.0f * std::round((t - f) / 360.0f); };
    from = {near(from.x, to.x), near(from.y, to.y), near(from.z, to.z)};
    TweenTo<RotationTween>(target, from, to, instant);
    // TweenTo only stops the tween in these cases, so the angles are set here.
    if (instant || duration <= 0) target.GetTransform()->SetLocalEulerAngles(to);
}

}  // namespace toolkit
