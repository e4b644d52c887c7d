/*
 * Places the object at a fractional point of a container's rectangle plus a pixel offset. Apply
 * brings the corners into the parent's space and writes a rounded local position, and Update
 * repeats it unless runOnlyOnce limits it to one pass.
 */
#include "toolkit/layout/UIPinToSide.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"

namespace toolkit {

void UIPinToSide::DeclareFields(engine::Fields<UIPinToSide>& f) {
    f.Field("side", &UIPinToSide::side)
        .Field("container", &UIPinToSide::container)
        .Field("relativeOffset", &UIPinToSide::relativeOffset)
        .Field("pixelOffset", &UIPinToSide::pixelOffset)
        .Field("runOnlyOnce", &UIPinToSide::runOnlyOnce);
}

using engine::Vector3;

void UIPinToSide::Apply() {
    std::array<Vector3, 4> c;
    if (!UIKit::ContainerCorners(container.get(), GetGameObject(), &c)) return;
    engine::Transform* t = GetTransform();
    engine::Transform* parent = t->GetParent();
    for (auto& v : c)
        if (parent) v = parent->InverseTransformPoint(v);
    // With left edge -100, width 200, side share 1, relativeOffset.x -0.1 and pixelOffset.x 5, x
    // is -100 + 200 * 0.9 + 5 = 85.
    const engine::Vector2 s = UIWidget::PivotOffset(side);
    const float w = c[2].x - c[0].x, h = c[2].y - c[0].y;
    const float x = c[0].x + w * (s.x + relativeOffset.x) + pixelOffset.x;
    const float y = c[0].y + h * (s.y + relativeOffset.y) + pixelOffset.y;
    t->SetLocalPosition({std::round(x), std::round(y), t->GetLocalPosition().z});
}

void UIPinToSide::Update() {
    if (runOnlyOnce && mDone) return;
    Apply();
    mDone = true;
}

}  // namespace toolkit
