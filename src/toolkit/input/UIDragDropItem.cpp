/*
 * Moves an item, or a copy of it, from its parent to a drop container as drag messages arrive.
 * ReceiveMessage is the entry: a drag start leads through StartDragging to OnDragDropStart, each
 * drag step to OnDragDropMove, and the drag end to OnDragDropRelease. The start remembers the old
 * parent and the container used for clamping, and the later steps rely on both. When a copy is
 * dragged, the original still receives the messages and passes them on through mDragClone.
 */
#include "toolkit/input/UIDragDropItem.h"

#include "engine/ComponentFields.h"
#include "toolkit/input/UIDropContainer.h"
#include "toolkit/input/UIDropRoot.h"

#include <algorithm>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/input/UIMessage.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UITableLayout.h"
#include "toolkit/layout/UIViewRoot.h"
#include "toolkit/widgets/UIWidget.h"

namespace toolkit {

void UIDragDropItem::DeclareFields(engine::Fields<UIDragDropItem>& f) {
    f.Field("restriction", &UIDragDropItem::restriction)
        .Field("cloneOnDrag", &UIDragDropItem::cloneOnDrag)
        .Field("pressAndHoldDelay", &UIDragDropItem::pressAndHoldDelay)
        .Field("interactable", &UIDragDropItem::interactable)
        .Field("canDragOutScreen", &UIDragDropItem::canDragOutScreen)
        .Field("clonePatent", &UIDragDropItem::clonePatent);
}

using engine::Vector3;

void UIDragDropItem::Start() { mWidget = GetComponent<UIWidget>(); }

void UIDragDropItem::SetInteractive(bool on) {
    // While dragged, the item must not hide the surface under the pointer.
    if (engine::Ref<UIHitBox> box = GetComponent<UIHitBox>()) box->SetEnabled(on);
    if (engine::Ref<UIDragScrollView> d = GetComponent<UIDragScrollView>()) d->SetEnabled(on);
}

// Static and null-tolerant, so callers can pass a parent that may be missing; objects without a
// grid or table are left alone.
void UIDragDropItem::Relayout(engine::Transform* t) {
    if (!t) return;
    if (engine::Ref<UIGridLayout> g = t->GetGameObject()->GetComponent<UIGridLayout>()) g->Reposition();
    if (engine::Ref<UITableLayout> tb = t->GetGameObject()->GetComponent<UITableLayout>()) tb->Reposition();
}

// Returns null when the item is not interactable, is already being dragged or cannot be copied.
// The copy takes over the original's local placement before clonePatent, if set, becomes its
// parent.
UIDragDropItem* UIDragDropItem::StartDragging() {
    if (!interactable || mDragging) return nullptr;
    if (!cloneOnDrag) {
        OnDragDropStart();
        return this;
    }
    engine::Transform* t = GetTransform();
    engine::Ref<engine::GameObject> copy = engine::GameObject::Instantiate(GetGameObject(), t->GetParent());
    if (!copy) return nullptr;
    engine::Transform* ct = copy->GetTransform();
    ct->SetLocalPosition(t->GetLocalPosition());
    ct->SetLocalRotation(t->GetLocalRotation());
    ct->SetLocalScale(t->GetLocalScale());
    if (clonePatent) ct->SetParent(clonePatent.get(), true);
    engine::Ref<UIDragDropItem> item = copy->GetComponent<UIDragDropItem>();
    if (!item) return nullptr;
    // The copy is dragged as itself and must not spawn copies in turn; mIsClone is what makes a
    // failed drop destroy it.
    item->cloneOnDrag = false;
    item->mIsClone = true;
    // Looked up here so that the drag limits do not depend on the copy's Start having run.
    item->mWidget = copy->GetComponent<UIWidget>();
    item->OnDragDropStart();
    // The pointer keeps delivering to the original; it forwards the drag.
    mDragClone = item;
    return item.get();
}

// Runs with the item still under its old parent. mParent and mContainerMain are both found through
// that parent, so they must be set before SetParent moves the item to the drag root. With no drop
// root enabled, the item stays where it is and nothing is laid out again.
void UIDragDropItem::OnDragDropStart() {
    mDragging = true;
    engine::Transform* t = GetTransform();
    mParent = engine::Ref<engine::Transform>(t->GetParent());
    mContainerMain = nullptr;
    if (engine::Transform* p = t->GetParent())
        if (engine::Ref<UIViewRoot> r = p->GetGameObject()->GetComponentInParent<UIViewRoot>())
            mContainerMain = engine::Ref<engine::Transform>(r->GetTransform()->Find("Container_Main"));
    SetInteractive(false);
    if (engine::Transform* root = UIDropRoot::root()) {
        t->SetParent(root, true);
        Relayout(mParent.get());
    }
}

std::array<float, 4> UIDragDropItem::GetDragLimitDistance() const {
    // The screen in UI units (the root's height, the screen's aspect): device
    // pixels would let an item run past the edge on any screen taller than
    // the root's design height.
    int W = engine::Screen::GetWidth(), H = engine::Screen::GetHeight();
    engine::Ref<UIViewRoot> root = GetGameObject()->GetComponentInParent<UIViewRoot>();
    // Once under the drag root the item may have no UIViewRoot above it, so the one reached
    // through the remembered container stands in.
    if (!root && mContainerMain) root = mContainerMain->GetGameObject()->GetComponentInParent<UIViewRoot>();
    // A 1920 x 1080 screen with an active height of 720 becomes 1280 x 720, so the limits start as
    // -640 to 640 and -360 to 360.
    if (root && W > 0 && H > 0) {
        const int uiH = root->activeHeight();
        W = static_cast<int>(static_cast<float>(uiH) * static_cast<float>(W) / static_cast<float>(H));
        H = uiH;
    }
    std::array<float, 4> r{static_cast<float>(-(W / 2)), static_cast<float>(W / 2), static_cast<float>(-(H / 2)),
                           static_cast<float>(H / 2)};
    UIWidget* w = mWidget.get();
    if (!w) return r;
    const int fw = w->width(), fh = w->height(), hw = fw / 2, hh = fh / 2;
    const engine::Vector2 po = w->pivotOffset();  // 0..1 from left and bottom
    // The widget's left edge is pos - po.x * w, its right edge pos + (1 - po.x) * w.
    if (po.x == 0) r[1] -= fw;
    // With a centred pivot, half the size comes off both sides: a widget 100 wide in a 1280 wide
    // area may move from -590 to 590.
    if (po.x == 0.5f) r[0] += hw, r[1] -= hw;
    if (po.x == 1) r[0] += fw;
    if (po.y == 1) r[2] += fh;
    if (po.y == 0.5f) r[2] += hh, r[3] -= hh;
    if (po.y == 0) r[3] -= fh;
    return r;
}

void UIDragDropItem::OnDragDropMove(engine::Vector2 delta) {
    engine::Transform* t = GetTransform();
    if (restriction == Restriction::Horizontal) delta.y = 0;
    if (restriction == Restriction::Vertical) delta.x = 0;
    if (canDragOutScreen) {
        t->SetLocalPosition(t->GetLocalPosition() + Vector3(delta.x, delta.y, 0));
        return;
    }
    engine::Transform* c = mContainerMain.get();
    if (!c) {
        engine::Log::Error("mContainerMain is null");
        return;
    }
    // The limits are centred on zero in UI units, so the position is taken into the container's
    // space, clamped there and converted back. With a right limit of 590, x 580 plus a step of 30
    // stops at 590.
    const Vector3 p = c->InverseTransformPoint(t->GetPosition());
    const auto lim = GetDragLimitDistance();
    const float x = std::clamp(p.x + delta.x, lim[0], lim[1]);
    const float y = std::clamp(p.y + delta.y, lim[2], lim[3]);
    t->SetPosition(c->TransformPoint({x, y, 0}));
}

// Ends the drag in one of three ways: into the container found at or above the surface, back to
// mParent, or, for a copy without a container, destruction. That last case returns early, so
// OnDragDropEnd is not called for it.
void UIDragDropItem::OnDragDropRelease(engine::GameObject* surface) {
    mDragging = false;
    engine::Ref<UIDropContainer> container = surface ? surface->GetComponentInParent<UIDropContainer>() : nullptr;
    engine::Transform* t = GetTransform();
    if (mIsClone && !container) {
        engine::GameObject::Destroy(GetGameObject());
        return;
    }
    engine::Transform* target =
        container ? (container->reparentTarget ? container->reparentTarget.get() : container->GetTransform())
                  : mParent.get();
    if (target && target != t->GetParent()) t->SetParent(target, true);
    const Vector3 lp = t->GetLocalPosition();
    t->SetLocalPosition({lp.x, lp.y, 0});
    SetInteractive(true);
    Relayout(mParent.get());
    // Dropping back onto the same parent needs only the one relayout above.
    if (target != mParent.get()) Relayout(target);
    mParent = nullptr;
    OnDragDropEnd();
}

bool UIDragDropItem::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    // The copy comes first because during a cloned drag this object's own mDragging stays false.
    UIDragDropItem* dragged = mDragClone ? mDragClone.get() : (mDragging ? this : nullptr);
    if (name == UIMessage::Press) {
        const bool* b = std::get_if<bool>(&arg);
        if (b && *b) mPressTime = engine::Time::GetUnscaledTime();
        mPressed = b && *b;
        return true;
    }
    if (name == UIMessage::DragStart) {
        if (!interactable || !IsActiveAndEnabled()) return true;
        // Measured in unscaled time, so a changed time scale does not alter the hold. Pressed at
        // 10.0 with a delay of 1, a drag start at 10.6 is swallowed and starts nothing.
        if (restriction == Restriction::PressAndHold &&
            engine::Time::GetUnscaledTime() - mPressTime < pressAndHoldDelay)
            return true;
        StartDragging();
        return true;
    }
    if (name == UIMessage::Drag) {
        const engine::Vector2* d = std::get_if<engine::Vector2>(&arg);
        if (dragged && d) dragged->OnDragDropMove(*d);
        return true;
    }
    if (name == UIMessage::DragEnd) {
        if (!dragged) return true;
        engine::GameObject* surface = UICamera::currentTouch ? UICamera::currentTouch->current.get() : nullptr;
        // Cleared before the release, which may destroy the copy; dragged still points to the item
        // to release.
        mDragClone = nullptr;
        dragged->OnDragDropRelease(surface);
        return true;
    }
    return false;
}

}  // namespace toolkit
