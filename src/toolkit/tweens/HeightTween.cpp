#include "toolkit/tweens/HeightTween.h"

#include <cmath>

#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

namespace {
template <typename T>
const T& As(const engine::Component& c) {
    return static_cast<const T&>(c);
}
}  // namespace

void HeightTween::OnUpdate(float f, bool) {
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>())
        w->SetHeight(static_cast<int>(std::lround(from * (1 - f) + to * f)));
}

void HeightTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<HeightTween>(s).from, to = As<HeightTween>(s).to;
}

}  // namespace toolkit
