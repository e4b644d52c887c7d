/*
 * Drives a widget's width between two values from the tween's factor.
 */
#include "toolkit/tweens/WidthTween.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

void WidthTween::DeclareFields(engine::Fields<WidthTween>& f) {
    f.Base<UITweener>().Field("from", &WidthTween::from).Field("to", &WidthTween::to);
}

void WidthTween::OnUpdate(float f, bool) {
    // Rounds to the nearest integer: from 100 to 201 at 0.5 sets 151.
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>())
        w->SetWidth(static_cast<int>(std::lround(from * (1 - f) + to * f)));
}

}  // namespace toolkit
