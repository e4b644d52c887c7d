/*
 * Moves a camera over a root's content from a held pointer, leftover momentum or a spring, and
 * brings its view back over the widgets. Press opens and closes a drag, Drag moves the camera and
 * blends its speed into mMomentum, and LateFrame carries that momentum on once the pointer is up.
 * ConstrainToBounds either shifts the camera at once or sets mSpringTarget, which LateFrame then
 * approaches. Offsets and momentum are in root space while mSpringTarget is a world position, so a
 * conversion through the root has to stand between them.
 */
#include "toolkit/input/UICameraPan.h"

#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "toolkit/UIKit.h"
#include "toolkit/UIMath.h"
#include "toolkit/layout/UIAlign.h"

namespace toolkit {

void UICameraPan::DeclareFields(engine::Fields<UICameraPan>& f) {
    f.Field("rootForBounds", &UICameraPan::rootForBounds)
        .Field("scale", &UICameraPan::scale)
        .Field("scrollWheelFactor", &UICameraPan::scrollWheelFactor)
        .Field("dragEffect", &UICameraPan::dragEffect)
        .Field("smoothDragStart", &UICameraPan::smoothDragStart)
        .Field("momentumAmount", &UICameraPan::momentumAmount);
}

using engine::Vector2;
using engine::Vector3;

namespace {
// Compared with squared lengths, so it stands for a distance of 0.01 units.
constexpr float kEpsilon = 0.0001f;
}  // namespace

engine::Bounds UICameraPan::bounds() const {
    engine::Transform* root = rootForBounds.get();
    if (!root) return {};
    return UIKit::CalculateRelativeWidgetBounds(root, root);
}

bool UICameraPan::ViewInRoot(Vector3* mn, Vector3* mx) const {
    engine::Camera* cam = camera();
    engine::Transform* root = rootForBounds.get();
    if (!cam || !root) return false;
    // The view is cut by the root's plane (a perspective view shrinks nearer).
    const float z = cam->WorldToViewportPoint(root->GetPosition()).z;
    // Opposite corners of the view can swap order on an axis when the root is turned or mirrored,
    // hence the Min and Max below.
    const Vector3 a = root->InverseTransformPoint(cam->ViewportToWorldPoint({0, 0, z}));
    const Vector3 b = root->InverseTransformPoint(cam->ViewportToWorldPoint({1, 1, z}));
    *mn = Vector3::Min(a, b);
    *mx = Vector3::Max(a, b);
    return true;
}

Vector3 UICameraPan::CalculateConstrainOffset() const {
    Vector3 v0, v1;
    if (!ViewInRoot(&v0, &v1)) return {};
    const engine::Bounds b = bounds();
    // A root without widgets bounds nothing.
    if (b.size().x <= 0 && b.size().y <= 0) return {};
    // A locked axis and z stay 0, so the bounds do not push the camera along them.
    Vector3 s;
    if (scale.x != 0) s.x = UIAlign::ConstrainAxis(v0.x, v1.x, b.min().x, b.max().x, 0.5f);
    if (scale.y != 0) s.y = UIAlign::ConstrainAxis(v0.y, v1.y, b.min().y, b.max().y, 0.5f);
    return s;
}

void UICameraPan::MoveBy(Vector3 offset) {
    engine::Transform* t = GetTransform();
    engine::Transform* root = rootForBounds.get();
    t->SetPosition(t->GetPosition() + (root ? root->TransformVector(offset) : offset));
}

bool UICameraPan::ConstrainToBounds(bool immediate) {
    const Vector3 s = CalculateConstrainOffset();
    if (s.sqrMagnitude() <= kEpsilon) return false;
    // Dropped for the spring as well, since LateFrame runs the spring only when no momentum is
    // left.
    mMomentum = {};
    if (immediate || dragEffect != DragEffect::MomentumAndSpring) {
        mSpring = false;
        MoveBy(s);
        return true;
    }
    engine::Transform* root = rootForBounds.get();
    mSpringTarget = GetTransform()->GetPosition() + (root ? root->TransformVector(s) : s);
    mSpring = true;
    return true;
}

void UICameraPan::Press(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (pressed) {
        mPressed = true;
        mDragStarted = false;
        mMomentum = {};
        mSpring = false;
        return;
    }
    if (!mPressed) return;
    mPressed = false;
    mDragStarted = false;
    // With momentumAmount 35 a speed of 200 becomes 70. A view found outside the bounds below
    // loses even that in ConstrainToBounds.
    mMomentum *= momentumAmount * 0.01f;
    if (dragEffect == DragEffect::None) mMomentum = {};
    if (rootForBounds) ConstrainToBounds(dragEffect == DragEffect::None);
}

void UICameraPan::Drag(Vector2 delta) {
    engine::Camera* cam = camera();
    if (!mPressed || !cam || !IsActiveAndEnabled()) return;
    if (!mDragStarted) {
        mDragStarted = true;
        // The delta of this step is lost; the next step moves the camera by its own delta only.
        if (smoothDragStart) return;
    }
    engine::Transform* root = rootForBounds.get();
    // The pointer's move on the root's plane, in the root's space.
    const float z = root ? cam->WorldToViewportPoint(root->GetPosition()).z : cam->GetNearClipPlane();
    // Subtracting two projected points turns the pixel delta into a world offset that does not
    // depend on where the camera stands.
    Vector3 d = cam->ScreenToWorldPoint({delta.x, delta.y, z}) - cam->ScreenToWorldPoint({0, 0, z});
    if (root) d = root->InverseTransformVector(d);
    d.x *= scale.x;
    d.y *= scale.y;
    d.z = 0;
    // Past the edge the view follows at half the finger's speed.
    if (root && dragEffect == DragEffect::MomentumAndSpring) {
        const Vector3 over = CalculateConstrainOffset();
        // The overshoot is measured before this step, so the step that crosses the edge still
        // counts in full.
        if (std::fabs(over.x) > 0.001f) d.x *= 0.5f;
        if (std::fabs(over.y) > 0.001f) d.y *= 0.5f;
    }
    // The content follows the finger, so the camera goes the other way.
    const float dt = engine::Time::GetDeltaTime();
    // Half the old speed plus half of this step's: a steady 10 units per step at a dt of 0.02
    // gives -250, then -375, and nears -500. A dt of 0 would divide by zero, so the speed is then
    // left as it was.
    if (dt > 0) mMomentum = mMomentum * 0.5f - d * (0.5f / dt);
    MoveBy(-d);
    if (root && dragEffect != DragEffect::MomentumAndSpring) ConstrainToBounds(true);
}

void UICameraPan::Scroll(float delta) {
    if (!IsActiveAndEnabled() || scrollWheelFactor == 0) return;
    mSpring = false;
    const float v = delta * scrollWheelFactor * 1000;
    // The wheel drives one axis, y unless it is locked. With a factor of 0.5 and a scale of 1, a
    // delta of 0.1 adds 50 units per second.
    if (scale.y != 0)
        mMomentum.y += v * scale.y;
    else
        mMomentum.x += v * scale.x;
}

void UICameraPan::LateFrame() {
    // While the pointer is held only Drag moves the camera; momentum waits for the release.
    if (mPressed) return;
    const float dt = engine::Time::GetDeltaTime();
    if (mMomentum.sqrMagnitude() > kEpsilon) {
        MoveBy(UIMath::SpringDampen(mMomentum, UIScrollView::kMomentumDecay, dt));
        // With MomentumAndSpring this clears the momentum and sets the spring, which takes over on
        // the next frame because of the return below.
        if (rootForBounds && CalculateConstrainOffset().sqrMagnitude() > kEpsilon)
            ConstrainToBounds(dragEffect != DragEffect::MomentumAndSpring);
        return;
    }
    mMomentum = {};
    if (!mSpring) return;
    engine::Transform* t = GetTransform();
    Vector3 p = UIMath::SpringLerp(t->GetPosition(), mSpringTarget, UIScrollView::kSpringStrength, dt);
    // Snapping within 0.01 units ends the spring instead of letting it creep on.
    if ((p - mSpringTarget).sqrMagnitude() < kEpsilon) {
        p = mSpringTarget;
        mSpring = false;
    }
    t->SetPosition(p);
}

// Press ignores a release while this component is disabled, so a held pointer must be forgotten
// here or the camera would still count as pressed when enabled again.
void UICameraPan::OnDisable() {
    mPressed = mDragStarted = mSpring = false;
    mMomentum = {};
}

}  // namespace toolkit
