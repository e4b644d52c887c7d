#include "toolkit/tweens/ScaleTween.h"

namespace toolkit {

namespace {
template <typename T>
const T& As(const engine::Component& c) {
    return static_cast<const T&>(c);
}
}  // namespace

void ScaleTween::OnUpdate(float f, bool) { GetTransform()->SetLocalScale(from * (1 - f) + to * f); }

void ScaleTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<ScaleTween>(s).from, to = As<ScaleTween>(s).to;
}

}  // namespace toolkit
