/*
 * Measures a container's corners in the parent's local space and derives the widget's width,
 * height or both from them. Update repeats this, so the size follows the container unless
 * runOnlyOnce stops it.
 */
#include "toolkit/layout/UIFitToSide.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"

namespace toolkit {

void UIFitToSide::DeclareFields(engine::Fields<UIFitToSide>& f) {
    f.Field("style", &UIFitToSide::style)
        .Field("container", &UIFitToSide::container)
        .Field("relativeSize", &UIFitToSide::relativeSize)
        .Field("border", &UIFitToSide::border)
        .Field("runOnlyOnce", &UIFitToSide::runOnlyOnce);
}

using engine::Vector3;

void UIFitToSide::Apply() {
    engine::Ref<UIWidget> w = GetComponent<UIWidget>();
    std::array<Vector3, 4> c;
    if (!w || style == Style::None || !UIKit::ContainerCorners(container.get(), GetGameObject(), &c)) return;
    engine::Transform* parent = GetTransform()->GetParent();
    for (auto& v : c)
        if (parent) v = parent->InverseTransformPoint(v);
    // The border comes off both sides: a container 800 wide with relativeSize.x 0.5 and border.x
    // 10 gives 400 - 20 = 380.
    const float cw = c[2].x - c[0].x, ch = c[2].y - c[0].y;
    if (style == Style::Horizontal || style == Style::Both)
        w->SetWidth(static_cast<int>(std::lround(cw * relativeSize.x - 2 * border.x)));
    if (style == Style::Vertical || style == Style::Both)
        w->SetHeight(static_cast<int>(std::lround(ch * relativeSize.y - 2 * border.y)));
}

void UIFitToSide::Update() {
    if (runOnlyOnce && mDone) return;
    Apply();
    // Only Update reads this flag, so a direct call to Apply still resizes afterwards.
    mDone = true;
}

}  // namespace toolkit
