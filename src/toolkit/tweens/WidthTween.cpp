#include "toolkit/tweens/WidthTween.h"

#include <cmath>

#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

namespace {
template <typename T>
const T& As(const engine::Component& c) {
    return static_cast<const T&>(c);
}
}  // namespace

void WidthTween::OnUpdate(float f, bool) {
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>())
        w->SetWidth(static_cast<int>(std::lround(from * (1 - f) + to * f)));
}

void WidthTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<WidthTween>(s).from, to = As<WidthTween>(s).to;
}

}  // namespace toolkit
