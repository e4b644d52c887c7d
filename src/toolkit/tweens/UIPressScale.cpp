#include "toolkit/tweens/UIPressScale.h"

#include "toolkit/tweens/ScaleTween.h"

namespace toolkit {

using engine::Vector3;

void UIPressScale::Capture(engine::GameObject& target) { mScale = target.GetTransform()->GetLocalScale(); }

void UIPressScale::Apply(engine::GameObject& target, Pose pose, bool instant) {
    const Vector3 f = pose == Pose::Hover ? hover : pose == Pose::Pressed ? pressed : Vector3::one();
    const Vector3 to = Vector3::Scale(mScale, f);
    TweenTo<ScaleTween>(target, target.GetTransform()->GetLocalScale(), to, instant);
    if (instant || duration <= 0) target.GetTransform()->SetLocalScale(to);
}

void UIPressScale::CopyFrom(const engine::Component& source) {
    UIPressMotion::CopyFrom(source);
    const auto& o = static_cast<const UIPressScale&>(source);
    hover = o.hover, pressed = o.pressed;
}

}  // namespace toolkit
