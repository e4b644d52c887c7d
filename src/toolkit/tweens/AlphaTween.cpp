/*
 * Blends two alphas by the tweener's factor and hands the result to whichever component can show
 * it.
 */
#include "toolkit/tweens/AlphaTween.h"

#include "engine/ComponentFields.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

void AlphaTween::DeclareFields(engine::Fields<AlphaTween>& f) {
    f.Base<UITweener>().Field("from", &AlphaTween::from).Field("to", &AlphaTween::to);
}

void AlphaTween::OnUpdate(float f, bool) {
    const float a = from * (1 - f) + to * f;
    // A panel is tried only when there is no widget; from 1 to 0 at f 0.25 sets 0.75.
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>())
        w->SetAlpha(a);
    else if (engine::Ref<UIPanel> p = GetComponent<UIPanel>())
        p->SetAlpha(a);
}

}  // namespace toolkit
