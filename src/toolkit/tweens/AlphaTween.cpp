#include "toolkit/tweens/AlphaTween.h"

#include "toolkit/layout/UIPanel.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

namespace {
template <typename T>
const T& As(const engine::Component& c) {
    return static_cast<const T&>(c);
}
}  // namespace

void AlphaTween::OnUpdate(float f, bool) {
    const float a = from * (1 - f) + to * f;
    if (engine::Ref<UIWidget> w = GetComponent<UIWidget>())
        w->SetAlpha(a);
    else if (engine::Ref<UIPanel> p = GetComponent<UIPanel>())
        p->SetAlpha(a);
}

void AlphaTween::CopyFrom(const engine::Component& s) {
    UITweener::CopyFrom(s);
    from = As<AlphaTween>(s).from, to = As<AlphaTween>(s).to;
}

}  // namespace toolkit
