/*
 * Blends two whole-number heights by the tweener's factor and gives the widget the nearest whole
 * height.
 */
#include "toolkit/tweens/HeightTween.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

void HeightTween::DeclareFields(engine::Fields<HeightTween>& f) {
    f.Base<UITweener>().Field("from", &HeightTween::from).Field("to", &HeightTween::to);
}

void HeightTween::OnUpdate(float f, bool) {
    // From 100 to 105 at f 0.5 is 102.5, set as 103; a bare cast would cut it to 102.
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>())
        w->SetHeight(static_cast<int>(std::lround(from * (1 - f) + to * f)));
}

}  // namespace toolkit
