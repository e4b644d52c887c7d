/*
 * Works out where a rectangle's edges belong from the targets they follow. UpdateAnchors reads
 * each target's extent in the parent's space, mixes its two ends by the relative share, adds the
 * absolute offset and hands the four edges to OnAnchor, which the derived class implements. An
 * edge without a target is passed on as it stands. SetAnchor runs this at once; anchor points
 * changed directly wait for the next UpdateAnchors.
 */
#include "toolkit/layout/UIAnchoredRect.h"

#include "engine/GameObject.h"
#include "engine/Mathf.h"

namespace toolkit {

using engine::Vector3;

void UIAnchoredRect::SetAnchor(engine::Transform* target, float left, float bottom, float right, float top) {
    // Offsets count rightwards and upwards on every side, so an inset is positive at left and
    // bottom and negative at right and top: with a target from x = -100 to 100, left 10 and right
    // -10 give edges at -90 and 90.
    leftAnchor.Set(target, 0, left);
    bottomAnchor.Set(target, 0, bottom);
    rightAnchor.Set(target, 1, right);
    topAnchor.Set(target, 1, top);
    UpdateAnchors();
}

void UIAnchoredRect::ClearAnchors() { leftAnchor = rightAnchor = bottomAnchor = topAnchor = AnchorPoint{}; }

bool UIAnchoredRect::isAnchored() const {
    return leftAnchor.target || rightAnchor.target || bottomAnchor.target || topAnchor.target;
}

std::array<Vector3, 4> UIAnchoredRect::GetSides(const engine::Transform* relativeTo) const {
    const auto c = worldCorners();
    // The averages rely on the corner order of worldCorners: corners 0 and 1 make the left side, 1
    // and 2 the top.
    std::array<Vector3, 4> s{(c[0] + c[1]) * 0.5f, (c[1] + c[2]) * 0.5f, (c[2] + c[3]) * 0.5f, (c[0] + c[3]) * 0.5f};
    if (relativeTo)
        for (auto& v : s) v = relativeTo->InverseTransformPoint(v);
    return s;
}

namespace {

// The target's x (horizontal) or y extent in parent space: a rect's sides, or
// a plain transform's position for both ends.
bool TargetExtent(const UIAnchoredRect::AnchorPoint& a, const engine::Transform* parent, bool horizontal, float* lo,
                  float* hi) {
    engine::Transform* t = a.target.get();
    if (!t) return false;
    engine::GameObject* go = t->GetGameObject();
    engine::Ref<UIAnchoredRect> rect = go ? go->GetComponent<UIAnchoredRect>() : nullptr;
    if (rect) {
        auto s = rect->GetSides(parent);
        *lo = horizontal ? s[0].x : s[3].y;
        *hi = horizontal ? s[2].x : s[1].y;
    } else {
        // Both ends are one point here, so the relative share has no effect and only the absolute
        // offset shifts the edge.
        Vector3 p = parent ? parent->InverseTransformPoint(t->GetPosition()) : t->GetPosition();
        *lo = *hi = horizontal ? p.x : p.y;
    }
    return true;
}

}  // namespace

void UIAnchoredRect::UpdateAnchors() {
    if (!isAnchored()) return;
    const engine::Transform* parent = GetTransform() ? GetTransform()->GetParent() : nullptr;
    // Start from the current edges so an unanchored side keeps its place.
    auto s = GetSides(parent);
    float left = s[0].x, right = s[2].x, bottom = s[3].y, top = s[1].y;
    float lo = 0, hi = 0;
    if (TargetExtent(leftAnchor, parent, true, &lo, &hi))
        left = engine::Mathf::LerpUnclamped(lo, hi, leftAnchor.relative) + leftAnchor.absolute;
    if (TargetExtent(rightAnchor, parent, true, &lo, &hi))
        right = engine::Mathf::LerpUnclamped(lo, hi, rightAnchor.relative) + rightAnchor.absolute;
    if (TargetExtent(bottomAnchor, parent, false, &lo, &hi))
        bottom = engine::Mathf::LerpUnclamped(lo, hi, bottomAnchor.relative) + bottomAnchor.absolute;
    if (TargetExtent(topAnchor, parent, false, &lo, &hi))
        top = engine::Mathf::LerpUnclamped(lo, hi, topAnchor.relative) + topAnchor.absolute;
    OnAnchor(left, bottom, right, top);
}

void UIAnchoredRect::CopyFrom(const engine::Component& source) {
    Behaviour::CopyFrom(source);
    const auto& o = static_cast<const UIAnchoredRect&>(source);
    // The copied anchors refer to the same targets as the source's.
    leftAnchor = o.leftAnchor;
    rightAnchor = o.rightAnchor;
    bottomAnchor = o.bottomAnchor;
    topAnchor = o.topAnchor;
}

}  // namespace toolkit
