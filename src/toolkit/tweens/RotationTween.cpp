#include "toolkit/tweens/RotationTween.h"

namespace toolkit {

namespace {
template <typename T>
const T& As(const engine::Component& c) {
    return static_cast<const T&>(c);
}
}  // namespace

void RotationTween::OnUpdate(float f, bool) { GetTransform()->SetLocalEulerAngles(from * (1 - f) + to * f); }

void RotationTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<RotationTween>(s).from, to = As<RotationTween>(s).to;
}

}  // namespace toolkit
