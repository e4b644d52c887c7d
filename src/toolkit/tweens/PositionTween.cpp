#include "toolkit/tweens/PositionTween.h"

namespace toolkit {

using engine::Vector3;

namespace {
template <typename T>
const T& As(const engine::Component& c) {
    return static_cast<const T&>(c);
}
}  // namespace

void PositionTween::OnUpdate(float f, bool) {
    const Vector3 p = from * (1 - f) + to * f;
    if (worldSpace)
        GetTransform()->SetPosition(p);
    else
        GetTransform()->SetLocalPosition(p);
}

void PositionTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<PositionTween>(s).from, to = As<PositionTween>(s).to, worldSpace = As<PositionTween>(s).worldSpace;
}

}  // namespace toolkit
