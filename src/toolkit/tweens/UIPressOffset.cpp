#include "toolkit/tweens/UIPressOffset.h"

#include "toolkit/tweens/PositionTween.h"

namespace toolkit {

using engine::Vector3;

void UIPressOffset::Capture(engine::GameObject& target) { mPosition = target.GetTransform()->GetLocalPosition(); }

void UIPressOffset::Apply(engine::GameObject& target, Pose pose, bool instant) {
    const Vector3 to = mPosition + (pose == Pose::Hover ? hover : pose == Pose::Pressed ? pressed : Vector3::zero());
    if (engine::Ref<PositionTween> t = target.GetComponent<PositionTween>()) t->worldSpace = false;
    TweenTo<PositionTween>(target, target.GetTransform()->GetLocalPosition(), to, instant);
    if (instant || duration <= 0) target.GetTransform()->SetLocalPosition(to);
}

void UIPressOffset::CopyFrom(const engine::Component& source) {
    UIPressMotion::CopyFrom(source);
    const auto& o = static_cast<const UIPressOffset&>(source);
    hover = o.hover, pressed = o.pressed;
}

}  // namespace toolkit
