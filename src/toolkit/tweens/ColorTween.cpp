/*
 * Blends two colours by the tweener's factor and passes the result to the widget, if there is one.
 */
#include "toolkit/tweens/ColorTween.h"

#include "engine/ComponentFields.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

void ColorTween::DeclareFields(engine::Fields<ColorTween>& f) {
    f.Base<UITweener>().Field("from", &ColorTween::from).Field("to", &ColorTween::to);
}

void ColorTween::OnUpdate(float f, bool) {
    // Unclamped, so a factor outside 0..1 carries past the end colours.
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>()) w->SetColor(engine::Color::LerpUnclamped(from, to, f));
}

}  // namespace toolkit
