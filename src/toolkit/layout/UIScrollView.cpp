/*
 * Turns presses, drags, wheel steps and scroll bar changes into movement of the panel's object.
 * Drag moves the content and builds up mMomentum; after release LateFrame plays it out, then waits
 * for a running spring before reporting the stop. Limits come from comparing the clip window with
 * the cached content bounds, and RestrictWithinBounds corrects by a jump or through UIPanelSpring.
 * View and bars drive each other, with mIgnoreBars breaking the loop. Call InvalidateBounds when
 * the content changes, or the limits and bars use old sizes.
 */
#include "toolkit/layout/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "toolkit/UIKit.h"
#include "toolkit/UIMath.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/layout/UIAlign.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIPanelSpring.h"

namespace toolkit {

void UIScrollView::DeclareFields(engine::Fields<UIScrollView>& f) {
    // Set on the screen that carries it.
    f.Field("horizontalScrollBar", &UIScrollView::horizontalScrollBar)
        .Field("verticalScrollBar", &UIScrollView::verticalScrollBar);
    f.Field("movement", &UIScrollView::movement)
        .Field("dragEffect", &UIScrollView::dragEffect)
        .Field("restrictWithinPanel", &UIScrollView::restrictWithinPanel)
        .Field("disableDragIfFits", &UIScrollView::disableDragIfFits)
        .Field("smoothDragStart", &UIScrollView::smoothDragStart)
        .Field("momentumAmount", &UIScrollView::momentumAmount)
        .Field("scrollWheelFactor", &UIScrollView::scrollWheelFactor)
        .Field("customMovement", &UIScrollView::customMovement)
        .Field("showScrollBars", &UIScrollView::showScrollBars)
        .Field("contentPivot", &UIScrollView::contentPivot);
}

using engine::Vector2;
using engine::Vector3;

namespace {
// The clip window (softness taken off) in the panel's space: x0, y0, x1, y1.
void ClipWindow(const UIPanel& p, float* x0, float* y0, float* x1, float* y1) {
    // The region holds its centre in x, y and its size in z, w. Centre 0, width 300 and softness
    // 10 give a window from -140 to 140.
    const engine::Vector4 r = p.finalClipRegion();
    Vector2 soft = p.hasClipping() ? p.clipSoftness() : Vector2();
    *x0 = r.x - r.z * 0.5f + soft.x;
    *x1 = r.x + r.z * 0.5f - soft.x;
    *y0 = r.y - r.w * 0.5f + soft.y;
    *y1 = r.y + r.w * 0.5f - soft.y;
}
}  // namespace

UIPanel* UIScrollView::panel() const { return GetComponent<UIPanel>().get(); }

// Measured relative to this object's own transform, so scrolling, which moves the object itself,
// does not make the cached value stale.
const engine::Bounds& UIScrollView::bounds() {
    if (!mCalculatedBounds) {
        mCalculatedBounds = true;
        mBounds = UIKit::CalculateRelativeWidgetBounds(GetTransform(), GetTransform());
    }
    return mBounds;
}

bool UIScrollView::shouldMoveHorizontally() {
    UIPanel* p = panel();
    if (!p) return false;
    float x0, y0, x1, y1;
    ClipWindow(*p, &x0, &y0, &x1, &y1);
    // The small margin keeps rounding noise from making content of exactly the window's size count
    // as scrollable.
    return bounds().size().x > x1 - x0 + 0.001f;
}

bool UIScrollView::shouldMoveVertically() {
    UIPanel* p = panel();
    if (!p) return false;
    float x0, y0, x1, y1;
    ClipWindow(*p, &x0, &y0, &x1, &y1);
    return bounds().size().y > y1 - y0 + 0.001f;
}

// The result is a shift for the window, so callers move the object by its negative. It covers both
// axes, whatever the movement mode; RestrictWithinBounds drops the locked ones.
Vector3 UIScrollView::ConstrainOffset() {
    UIPanel* p = panel();
    if (!p) return {};
    float x0, y0, x1, y1;
    ClipWindow(*p, &x0, &y0, &x1, &y1);
    const engine::Bounds& b = bounds();
    const engine::Vector2 share = UIWidget::PivotOffset(contentPivot);
    return {UIAlign::ConstrainAxis(x0, x1, b.min().x, b.max().x, share.x),
            UIAlign::ConstrainAxis(y0, y1, b.min().y, b.max().y, share.y), 0};
}

bool UIScrollView::RestrictWithinBounds(bool instant, bool horizontal, bool vertical) {
    Vector3 s = ConstrainOffset();
    if (!horizontal || !canMoveHorizontally()) s.x = 0;
    if (!vertical || !canMoveVertically()) s.y = 0;
    // Squared length, so an overshoot of up to 0.01 units counts as inside.
    if (s.sqrMagnitude() <= 0.0001f) return false;
    // The window moves by s when the object moves by -s.
    if (instant || dragEffect != DragEffect::MomentumAndSpring) {
        MoveRelative(-s);
        mMomentum = {};
        UpdateScrollbars(false);
        return true;
    }
    // The spring ends where the instant move would have put the object. Momentum is cleared so
    // that LateFrame does not push the content while the spring pulls it.
    engine::Ref<UIPanelSpring> sp =
        UIPanelSpring::Begin(GetGameObject(), GetTransform()->GetLocalPosition() - s, kSpringStrength);
    mMomentum = {};
    return sp != nullptr;
}

// Only switches the component off: onFinished is not called, and a later Begin reuses the
// component.
void UIScrollView::DisableSpring() {
    if (engine::Ref<UIPanelSpring> sp = GetComponent<UIPanelSpring>()) sp->SetEnabled(false);
}

Vector2 UIScrollView::GetDragAmount() {
    UIPanel* p = panel();
    if (!p) return {};
    float x0, y0, x1, y1;
    ClipWindow(*p, &x0, &y0, &x1, &y1);
    const engine::Bounds& b = bounds();
    // rx and ry are the hidden lengths. Content from 0 to 1000 under a window from 200 to 500
    // hides 700, so a.x is 200 / 700, about 0.29. The y axis is measured down from the top edge.
    // Content pulled past an edge gives values below 0 or above 1.
    const float rx = b.size().x - (x1 - x0), ry = b.size().y - (y1 - y0);
    Vector2 a;
    a.x = rx > 0.001f ? (x0 - b.min().x) / rx : 0;
    a.y = ry > 0.001f ? (b.max().y - y1) / ry : 0;
    return a;
}

void UIScrollView::SetDragAmount(float x, float y, bool updateScrollbars) {
    UIPanel* p = panel();
    if (!p) return;
    // A spring left running would pull the content away from the place set here.
    DisableSpring();
    float x0, y0, x1, y1;
    ClipWindow(*p, &x0, &y0, &x1, &y1);
    const engine::Bounds& b = bounds();
    const float rx = b.size().x - (x1 - x0), ry = b.size().y - (y1 - y0);
    const engine::Vector2 share = UIWidget::PivotOffset(contentPivot);
    // An axis the content fits on has one place: the pivot's.
    Vector3 s;
    // The inverse of GetDragAmount. With 700 hidden and the window starting at 200, x = 0.5 wants
    // it at 350, so s.x is 150 and the object moves by -150. A locked axis keeps its place.
    if (canMoveHorizontally())
        s.x = rx > 0 ? b.min().x + x * rx - x0 : UIAlign::ConstrainAxis(x0, x1, b.min().x, b.max().x, share.x);
    if (canMoveVertically())
        s.y = ry > 0 ? b.max().y - y * ry - y1 : UIAlign::ConstrainAxis(y0, y1, b.min().y, b.max().y, share.y);
    MoveRelative(-s);
    if (updateScrollbars) UpdateScrollbars(false);
}

Vector2 UIScrollView::GetVisibleShare() {
    UIPanel* p = panel();
    if (!p) return {1, 1};
    float x0, y0, x1, y1;
    ClipWindow(*p, &x0, &y0, &x1, &y1);
    const Vector3 size = bounds().size();
    // Content pulled past its edge shows a smaller handle.
    const Vector3 over = ConstrainOffset();
    auto share = [](float view, float content, float extra) {
        // A view of 300 on content of 1000 gives 0.3; pulled 200 past an edge it gives 300 / 1200
        // = 0.25. Content that fits and is in place gives 1.
        const float total = std::max(view, content) + std::fabs(extra);
        return total > 0.001f ? std::clamp(view / total, 0.0f, 1.0f) : 1.0f;
    };
    return {share(x1 - x0, size.x, over.x), share(y1 - y0, size.y, over.y)};
}

void UIScrollView::UpdateScrollbars(bool recalculateBounds) {
    if (recalculateBounds) InvalidateBounds();
    if (!horizontalScrollBar && !verticalScrollBar) return;
    // Hooking here as well as from Start picks up bars that were assigned or replaced later.
    HookBars();
    const Vector2 a = GetDragAmount(), share = GetVisibleShare();
    // The bars' onChange leads to OnScrollBarChange; the flag keeps values written here from
    // moving the content again.
    mIgnoreBars = true;
    if (horizontalScrollBar) {
        // Overshoot makes the drag amount leave 0..1, while the bar stays at its end.
        horizontalScrollBar->SetValue(std::clamp(a.x, 0.0f, 1.0f));
        // A plain progress bar has no handle to size, hence the cast.
        if (auto* sb = dynamic_cast<UIScrollBar*>(horizontalScrollBar.get())) sb->SetBarSize(share.x);
    }
    if (verticalScrollBar) {
        verticalScrollBar->SetValue(std::clamp(a.y, 0.0f, 1.0f));
        if (auto* sb = dynamic_cast<UIScrollBar*>(verticalScrollBar.get())) sb->SetBarSize(share.y);
    }
    mIgnoreBars = false;
    ShowBars(isDragging());
}

void UIScrollView::ShowBars(bool dragging) {
    auto show = [this, dragging](UIProgressBar* bar, bool needed) {
        if (!bar) return;
        bool on = true;
        // Always leaves on at true. WhenDragging also needs content larger than the window, so
        // dragging content that fits shows no bar.
        if (showScrollBars == ShowCondition::OnlyIfNeeded) on = needed;
        if (showScrollBars == ShowCondition::WhenDragging) on = needed && dragging;
        for (UIWidget* w : {bar->foregroundWidget.get(), bar->backgroundWidget.get()})
            if (w) w->SetAlpha(on ? 1.0f : 0.0f);
    };
    if (showScrollBars == ShowCondition::Always && !horizontalScrollBar && !verticalScrollBar) return;
    show(horizontalScrollBar.get(), shouldMoveHorizontally());
    show(verticalScrollBar.get(), shouldMoveVertically());
}

void UIScrollView::OnScrollBarChange(bool horizontal) {
    if (mIgnoreBars) return;
    // The other axis is read back and passed through unchanged, so one bar moves one axis. The bar
    // already shows its new value and needs no update.
    const Vector2 a = GetDragAmount();
    UIProgressBar* bar = horizontal ? horizontalScrollBar.get() : verticalScrollBar.get();
    if (!bar) return;
    if (horizontal)
        SetDragAmount(bar->value(), a.y, false);
    else
        SetDragAmount(a.x, bar->value(), false);
}

void UIScrollView::ResetPosition() {
    InvalidateBounds();
    // Drag amounts run from the left and from the top.
    const engine::Vector2 share = UIWidget::PivotOffset(contentPivot);
    // The default TopLeft has share (0, 1), which becomes drag amount (0, 0). Both calls aim at
    // the same place; only the second refreshes the bars.
    SetDragAmount(share.x, 1 - share.y, false);
    SetDragAmount(share.x, 1 - share.y, true);
}

void UIScrollView::MoveRelative(Vector3 relative) {
    engine::Transform* t = GetTransform();
    // Position and clip offset must change together: moving the object by 10 and the offset by -10
    // slides the content under a still window. Scroll bars are left to the caller.
    t->SetLocalPosition(t->GetLocalPosition() + relative);
    if (UIPanel* p = panel()) {
        const Vector2 co = p->clipOffset();
        p->SetClipOffset({co.x - relative.x, co.y - relative.y});
    }
}

void UIScrollView::MoveAbsolute(Vector3 worldOffset) {
    engine::Transform* t = GetTransform();
    // InverseTransformPoint also applies the object's position. Subtracting the transformed origin
    // cancels that and leaves the displacement alone.
    const Vector3 a = t->InverseTransformPoint(worldOffset);
    const Vector3 b = t->InverseTransformPoint(Vector3::zero());
    MoveRelative(a - b);
}

bool UIScrollView::PointerOnPlane(Vector3* local) const {
    UICamera* cam = UICamera::current;
    if (!cam || !UICamera::currentTouch) return false;
    engine::Camera* c = cam->cachedCamera();
    if (!c) return false;
    const engine::Transform* t = GetTransform();
    const Vector2 pos = UICamera::currentTouch->pos;
    const engine::Ray ray = c->ScreenPointToRay({pos.x, pos.y, 0});
    const Vector3 n = t->GetForward();
    // The distance along the ray is Dot(plane point - origin, n) / Dot(direction, n). A ray almost
    // parallel to the plane has no usable hit and would divide by nearly zero.
    const float denom = Vector3::Dot(ray.direction, n);
    if (std::fabs(denom) < 1e-6f) return false;
    const Vector3 hit = ray.GetPoint(Vector3::Dot(t->GetPosition() - ray.origin, n) / denom);
    // The parent's space stays still during a drag, whereas this object's own space moves with the
    // content and would distort the next offset.
    const engine::Transform* parent = t->GetParent();
    *local = parent ? parent->InverseTransformPoint(hit) : hit;
    return true;
}

void UIScrollView::Press(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (pressed) {
        // A refused press leaves mPressed false, so the drags and the release that follow are
        // ignored too.
        if (disableDragIfFits && !shouldMoveHorizontally() && !shouldMoveVertically()) return;
        mPressed = true;
        mDragStarted = false;
        // A new press stops leftover momentum and any spring, so the content halts under the
        // finger, and has the bounds measured afresh for this drag.
        mMomentum = {};
        DisableSpring();
        InvalidateBounds();
        if (!PointerOnPlane(&mLastPos)) mLastPos = GetTransform()->GetLocalPosition();
        return;
    }
    if (!mPressed) return;
    mPressed = false;
    // Kept before the reset, so that onDragFinished runs only after real dragging, while
    // isDragging() already reads false inside it.
    const bool wasDrag = mDragStarted;
    mDragStarted = false;
    // A percentage: 50 keeps half of the speed.
    if (momentumAmount != 100) mMomentum *= momentumAmount * 0.01f;
    if (dragEffect == DragEffect::None) mMomentum = {};
    // Content left outside its bounds is corrected now, which also clears the momentum, so it
    // springs or jumps back instead of coasting further.
    if (restrictWithinPanel && panel() && panel()->hasClipping())
        RestrictWithinBounds(dragEffect == DragEffect::None, canMoveHorizontally(), canMoveVertically());
    ShowBars(false);
    if (wasDrag && onDragFinished) onDragFinished();
    // A spring component counts here even when disabled; LateFrame looks at its enabled state and
    // ends the movement if it is off.
    mMoving = mMomentum.sqrMagnitude() > 0.0001f || GetComponent<UIPanelSpring>() != nullptr;
}

void UIScrollView::Drag() {
    if (!mPressed || !IsActiveAndEnabled()) return;
    Vector3 now;
    if (!PointerOnPlane(&now)) return;
    Vector3 offset = now - mLastPos;
    // Updated before the early return below, so a swallowed first step is not added to the next
    // one.
    mLastPos = now;
    if (!mDragStarted) {
        mDragStarted = true;
        if (onDragStarted) onDragStarted();
        ShowBars(true);
        // The first step past the threshold is swallowed so the list does not jump.
        if (smoothDragStart) return;
    }
    switch (movement) {
        case Movement::Horizontal:
            offset.y = 0;
            break;
        case Movement::Vertical:
            offset.x = 0;
            break;
        case Movement::Custom:
            // Factors per axis: the default (1, 0) passes x through and blocks y.
            offset.x *= customMovement.x;
            offset.y *= customMovement.y;
            break;
        case Movement::Unrestricted:
            break;
    }
    offset.z = 0;
    // Past the edge the content follows at half the finger's speed.
    if (restrictWithinPanel && dragEffect == DragEffect::MomentumAndSpring) {
        const Vector3 over = ConstrainOffset();
        if (std::fabs(over.x) > 0.001f) offset.x *= 0.5f;
        if (std::fabs(over.y) > 0.001f) offset.y *= 0.5f;
    }
    const float dt = engine::Time::GetDeltaTime();
    // Speed in units per second, averaged half and half with the previous value. From rest, a step
    // of 10 in 0.02 s gives 10 * (0.5 / 0.02) = 250, and further equal steps approach 500. A zero
    // delta is skipped to avoid dividing by it.
    if (dt > 0) mMomentum = mMomentum * 0.5f + offset * (0.5f / dt);
    MoveRelative(offset);
    // Without a spring the content never leaves its bounds.
    if (restrictWithinPanel && dragEffect != DragEffect::MomentumAndSpring && panel() && panel()->hasClipping())
        RestrictWithinBounds(true, canMoveHorizontally(), canMoveVertically());
    UpdateScrollbars(false);
}

void UIScrollView::Scroll(float delta) {
    if (!IsActiveAndEnabled() || scrollWheelFactor == 0) return;
    DisableSpring();
    // Wheel up moves the content up (towards its end) on the moving axis.
    const float v = delta * scrollWheelFactor * 1000;
    // The wheel drives y whenever vertical movement is allowed, and x otherwise. A delta of 0.1
    // with the default factor 0.25 changes the momentum by 25.
    if (canMoveVertically())
        mMomentum.y -= v;
    else
        mMomentum.x += v;
    // LateFrame ignores momentum until this flag is set.
    mMoving = true;
}

void UIScrollView::LateFrame() {
    // While pressed, Drag alone moves the content.
    if (mPressed || !mMoving) return;
    const float dt = engine::Time::GetDeltaTime();
    if (mMomentum.sqrMagnitude() > 0.0001f) {
        MoveRelative(UIMath::SpringDampen(mMomentum, kMomentumDecay, dt));
        if (onMomentumMove) onMomentumMove();
        // A correction clears mMomentum, so the next LateFrame skips this branch and waits for the
        // spring instead.
        if (restrictWithinPanel && panel() && panel()->hasClipping() && ConstrainOffset().sqrMagnitude() > 0.0001f)
            RestrictWithinBounds(dragEffect != DragEffect::MomentumAndSpring, canMoveHorizontally(),
                                 canMoveVertically());
        UpdateScrollbars(false);
        return;
    }
    mMomentum = {};
    engine::Ref<UIPanelSpring> sp = GetComponent<UIPanelSpring>();
    // The spring moves the content and refreshes the bars itself; mMoving stays set so that the
    // stop is reported once it has finished.
    if (sp && sp->GetEnabled()) return;
    // Cleared before the callback, so a Scroll made from inside it can start a new movement.
    mMoving = false;
    if (onStoppedMoving) onStoppedMoving();
}

void UIScrollView::HookBars() {
    // A destroyed scroll view reads as null here, so a bar outliving it is harmless.
    engine::Ref<UIScrollView> self(this);
    // Remembering the hooked bar keeps repeated calls from adding the hook again. After a bar is
    // replaced, the old bar's hook no longer matches the current one and does nothing.
    if (horizontalScrollBar && horizontalScrollBar.get() != mHookedH) {
        mHookedH = horizontalScrollBar.get();
        horizontalScrollBar->onChange.Add([self, bar = mHookedH] {
            if (self && self->horizontalScrollBar.get() == bar) self->OnScrollBarChange(true);
        });
    }
    if (verticalScrollBar && verticalScrollBar.get() != mHookedV) {
        mHookedV = verticalScrollBar.get();
        verticalScrollBar->onChange.Add([self, bar = mHookedV] {
            if (self && self->verticalScrollBar.get() == bar) self->OnScrollBarChange(false);
        });
    }
}

// Hooks the bars and gives them their first values from freshly measured bounds.
void UIScrollView::Start() { UpdateScrollbars(true); }

void UIScrollView::OnDestroy() {
    // The bars' change hooks hold this view; it lets go of the bars so the
    // two do not keep each other alive.
    horizontalScrollBar.reset();
    verticalScrollBar.reset();
    // These raw pointers only identify the hooked bars and must not outlast the references
    // released above.
    mHookedH = mHookedV = nullptr;
}

// Press ignores a release that arrives while disabled, so the press is dropped here; otherwise
// Drag would carry on after re-enabling. No callback reports the stop.
void UIScrollView::OnDisable() {
    mPressed = false;
    mDragStarted = false;
    mMomentum = {};
    mMoving = false;
}

// Known messages return true even when the argument has another type and is ignored. Drag needs no
// argument, because it reads the current touch itself.
bool UIScrollView::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name == UIMessage::Press) {
        if (const bool* b = std::get_if<bool>(&arg)) Press(*b);
        return true;
    }
    if (name == UIMessage::Drag) {
        Drag();
        return true;
    }
    if (name == UIMessage::Scroll) {
        if (const float* f = std::get_if<float>(&arg)) Scroll(*f);
        return true;
    }
    return false;
}

}  // namespace toolkit
