/*
 * Brings one active child of this object to a chosen point of the scroll view's window. Start
 * hooks the scroll view's drag callbacks and centres once; after that a finished drag runs
 * Recenter, which picks the nearest child, or its neighbour after a long enough drag, and passes
 * it to CenterOn. CenterOn stops the momentum, starts a spring on the panel and then tells
 * onCenter and the event host. mPressPos, noted as a drag starts, is what Recenter measures the
 * drag against.
 */
#include "toolkit/layout/UICenterOnChild.h"

#include <cmath>
#include <limits>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UIEventHost.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIPanelSpring.h"
#include "toolkit/layout/UIScrollView.h"

namespace toolkit {

void UICenterOnChild::DeclareFields(engine::Fields<UICenterOnChild>& f) {
    f.Field("springStrength", &UICenterOnChild::springStrength)
        .Field("alignment", &UICenterOnChild::alignment)
        .Field("nextPageThreshold", &UICenterOnChild::nextPageThreshold)
        .Field("eventID", &UICenterOnChild::eventID)
        .Field("btnKey", &UICenterOnChild::btnKey)
        .Field("offsetdis", &UICenterOnChild::offsetdis)
        .Field("isToggle", &UICenterOnChild::isToggle);
}

using engine::Vector3;

// The alignment's shares are walked along the window's own edges, so a turned window works too:
// corners (0, 0), (200, 0) and (0, 100) with shares of 0.5 give (100, 50).
Vector3 UICenterOnChild::WindowPoint(const UIPanel& p) const {
    const auto c = p.worldCorners();
    const engine::Vector2 s = UIWidget::PivotOffset(alignment);
    // Corner 0 is the bottom left, 1 the top left, 3 the bottom right.
    return c[0] + (c[3] - c[0]) * s.x + (c[1] - c[0]) * s.y;
}

Vector3 UICenterOnChild::ChildPoint(engine::Transform* child) const {
    // Centre alignment takes the child's position, not the middle of its widgets, so a child whose
    // widgets lie off its origin is centred by the origin.
    if (alignment == UIWidget::Pivot::Center) return child->GetPosition();
    const engine::Bounds b = UIKit::CalculateRelativeWidgetBounds(child, child);
    // Without widgets a child is a point.
    if (b.size().x <= 0 && b.size().y <= 0) return child->GetPosition();
    const engine::Vector2 s = UIWidget::PivotOffset(alignment);
    const Vector3 mn = b.min(), sz = b.size();
    return child->TransformPoint({mn.x + sz.x * s.x, mn.y + sz.y * s.y, 0});
}

UIScrollView* UICenterOnChild::FindScrollView() {
    if (!mScrollView) {
        // The search starts at the parent, leaving out this object, and its result is kept for
        // later calls.
        engine::GameObject* parent = GetGameObject()->GetParentObject();
        mScrollView = parent ? parent->GetComponentInParent<UIScrollView>() : nullptr;
    }
    return mScrollView.get();
}

void UICenterOnChild::Hook() {
    UIScrollView* sv = FindScrollView();
    if (!sv || mHooked) return;
    mHooked = true;
    engine::Ref<UICenterOnChild> self(this);
    // Existing callbacks are kept and run first. mHooked stops a second call from wrapping them
    // again, which would recentre twice for one drag.
    auto previous = sv->onDragFinished;
    sv->onDragFinished = [self, previous] {
        if (previous) previous();
        if (self && self->IsActiveAndEnabled()) self->Recenter();
    };
    auto started = sv->onDragStarted;
    sv->onDragStarted = [self, started] {
        if (started) started();
        if (self && self->mScrollView) self->mPressPos = self->mScrollView->GetTransform()->GetLocalPosition();
    };
}

void UICenterOnChild::OnEnable() {
    // Before Start has hooked the scroll view nothing is needed here, as Start centres by itself.
    if (mHooked) Recenter();
}

void UICenterOnChild::OnDestroy() {
    // The scroll view's drag hooks hold this component; it lets go of the
    // scroll view so the two do not keep each other alive.
    mScrollView.reset();
    mCentered.reset();
}

void UICenterOnChild::Start() {
    Hook();
    Recenter();
}

void UICenterOnChild::Recenter() {
    UIScrollView* sv = FindScrollView();
    UIPanel* p = sv ? sv->panel() : nullptr;
    if (!p) return;
    const Vector3 centre = WindowPoint(*p);
    engine::Transform* t = GetTransform();
    engine::Transform* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    int bestIndex = -1;
    std::vector<engine::Transform*> active;
    for (int i = 0; i < t->GetChildCount(); ++i) {
        engine::Transform* c = t->GetChild(i);
        if (!c->GetGameObject()->IsActiveInHierarchy()) continue;
        const float d = (ChildPoint(c) - centre).sqrMagnitude();
        // The strict comparison keeps the earlier child on a tie, and bestIndex counts active
        // children only, to match the active list.
        if (d < bestD) bestD = d, best = c, bestIndex = static_cast<int>(active.size());
        active.push_back(c);
    }
    // A short flick past the threshold pages on instead of snapping back.
    if (best && nextPageThreshold > 0) {
        const Vector3 moved = sv->GetTransform()->GetLocalPosition() - mPressPos;
        const float along = sv->canMoveHorizontally() ? moved.x : -moved.y;
        if (std::fabs(along) > nextPageThreshold && best == active[bestIndex]) {
            // With a threshold of 50, content moved 80 to the left gives along = -80 and picks the
            // next child; moved right, the one before. Vertically, upward movement is the negative
            // one. At either end the nearest child stays.
            const int next = bestIndex + (along < 0 ? 1 : -1);
            if (next >= 0 && next < static_cast<int>(active.size())) best = active[next];
        }
    }
    // With no active child best is null and CenterOn does nothing.
    CenterOn(best, centre);
}

void UICenterOnChild::CenterOn(engine::Transform* target) {
    UIScrollView* sv = FindScrollView();
    UIPanel* p = sv ? sv->panel() : nullptr;
    if (!p || !target) return;
    CenterOn(target, WindowPoint(*p));
}

void UICenterOnChild::CenterOn(engine::Transform* target, Vector3 panelCenter) {
    UIScrollView* sv = FindScrollView();
    if (!target || !sv) return;
    engine::Transform* pt = sv->GetTransform();
    mCentered = engine::Ref<engine::GameObject>(target->GetGameObject());
    // The offset is taken in the panel's space, where the content lies still.
    Vector3 offset = pt->InverseTransformPoint(ChildPoint(target)) - pt->InverseTransformPoint(panelCenter);
    if (!sv->canMoveHorizontally()) offset.x = 0;
    if (!sv->canMoveVertically()) offset.y = 0;
    offset.z = 0;
    // Leftover momentum would move the panel against the spring.
    sv->SetCurrentMomentum({});
    // Local positions of the panel are in its parent's space.
    const Vector3 scale = pt->GetLocalScale();
    // A child 30 to the right in the panel's space, at a panel scale of 2, is 60 away in the
    // parent's space, so the panel goes 60 to the left.
    offset = Vector3::Scale(offset, scale);
    engine::Ref<UIPanelSpring> sp =
        UIPanelSpring::Begin(sv->GetGameObject(), pt->GetLocalPosition() - offset, springStrength);
    if (sp) sp->onFinished = onFinished;
    if (onCenter) onCenter(mCentered.get());
    // The scripts hear of the centred child (view name: its own name).
    if (!eventID.empty() && mCentered) UIEventHost::Raise(eventID, mCentered.get(), btnKey);
}

}  // namespace toolkit
