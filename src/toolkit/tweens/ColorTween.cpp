#include "toolkit/tweens/ColorTween.h"

#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

namespace {
template <typename T>
const T& As(const engine::Component& c) {
    return static_cast<const T&>(c);
}
}  // namespace

void ColorTween::OnUpdate(float f, bool) {
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>()) w->SetColor(engine::Color::LerpUnclamped(from, to, f));
}

void ColorTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<ColorTween>(s).from, to = As<ColorTween>(s).to;
}

}  // namespace toolkit
