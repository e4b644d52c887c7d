/*
 * Pins an object to a side of a rectangle, or sizes its widget to that rectangle, which is a
 * container widget or else the whole view of the camera for the object's layer. Both components
 * take the same path: Corners yields world points, these are brought into the parent's space, and
 * the result becomes a local position or widget dimensions. Update repeats this unless runOnlyOnce
 * is set and a pass was made; a direct call to Apply ignores that flag.
 */
#include "toolkit/UIPinToSide.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"

namespace toolkit {

using engine::Vector3;

namespace {
// World corners of the container, or of the view of the camera drawing go.
bool Corners(const UIWidget* container, engine::GameObject* go, std::array<Vector3, 4>* out) {
    if (container) {
        *out = container->worldCorners();
        return true;
    }
    engine::Ref<engine::Camera> cam = UIKit::FindCameraForLayer(go->GetLayer());
    // On false the corners are not filled in, so callers must stop and leave the object as it is.
    if (!cam) return false;
    // The order is bottom-left, top-left, top-right, bottom-right; callers rely on 0 and 2 being
    // opposite corners.
    const float z = 0;
    (*out)[0] = cam->ViewportToWorldPoint({0, 0, z});
    (*out)[1] = cam->ViewportToWorldPoint({0, 1, z});
    (*out)[2] = cam->ViewportToWorldPoint({1, 1, z});
    (*out)[3] = cam->ViewportToWorldPoint({1, 0, z});
    return true;
}
}  // namespace

void UIPinToSide::Apply() {
    std::array<Vector3, 4> c;
    if (!Corners(container.get(), GetGameObject(), &c)) return;
    engine::Transform* t = GetTransform();
    engine::Transform* parent = t->GetParent();
    // Local positions are relative to the parent, so the corners must be too; a root object keeps
    // world coordinates.
    for (auto& v : c)
        if (parent) v = parent->InverseTransformPoint(v);
    const engine::Vector2 s = UIWidget::PivotOffset(side);
    const float w = c[2].x - c[0].x, h = c[2].y - c[0].y;
    // With a left edge of -400, w = 800, s.x = 1, a relative offset of -0.1 and a pixel offset of
    // 5, x is -400 + 800 * 0.9 + 5 = 325.
    const float x = c[0].x + w * (s.x + relativeOffset.x) + pixelOffset.x;
    const float y = c[0].y + h * (s.y + relativeOffset.y) + pixelOffset.y;
    t->SetLocalPosition({std::round(x), std::round(y), t->GetLocalPosition().z});
}

void UIPinToSide::Update() {
    if (runOnlyOnce && mDone) return;
    Apply();
    mDone = true;
}

void UIPinToSide::CopyFrom(const engine::Component& source) {
    Behaviour::CopyFrom(source);
    const auto& o = static_cast<const UIPinToSide&>(source);
    // mDone is not copied, so a fresh copy still makes its own first pass.
    side = o.side, container = o.container, relativeOffset = o.relativeOffset, pixelOffset = o.pixelOffset;
    runOnlyOnce = o.runOnlyOnce;
}

void UIFitToSide::Apply() {
    engine::Ref<UIWidget> w = GetComponent<UIWidget>();
    std::array<Vector3, 4> c;
    if (!w || style == Style::None || !Corners(container.get(), GetGameObject(), &c)) return;
    engine::Transform* parent = GetTransform()->GetParent();
    for (auto& v : c)
        if (parent) v = parent->InverseTransformPoint(v);
    const float cw = c[2].x - c[0].x, ch = c[2].y - c[0].y;
    // The border comes off both ends: cw = 800, relativeSize.x = 0.5 and border.x = 10 give 400 -
    // 20 = 380.
    if (style == Style::Horizontal || style == Style::Both)
        w->SetWidth(static_cast<int>(std::lround(cw * relativeSize.x - 2 * border.x)));
    if (style == Style::Vertical || style == Style::Both)
        w->SetHeight(static_cast<int>(std::lround(ch * relativeSize.y - 2 * border.y)));
}

void UIFitToSide::Update() {
    if (runOnlyOnce && mDone) return;
    Apply();
    mDone = true;
}

void UIFitToSide::CopyFrom(const engine::Component& source) {
    Behaviour::CopyFrom(source);
    const auto& o = static_cast<const UIFitToSide&>(source);
    style = o.style, container = o.container, relativeSize = o.relativeSize, border = o.border;
    runOnlyOnce = o.runOnlyOnce;
}

}  // namespace toolkit
