/*
 * Shows a long run of rows with a few child items by moving the items and refilling them.
 * StartWrap finds the panel and scroll view, lays the children out, fills them and hooks the
 * panel's clip movement, after which each clip move runs WrapContent. An item's row is not stored:
 * getRealIndex works it out from the local position, so an item has to be moved before UpdateItem
 * is called on it. The spring-limit methods turn the bounds and itemSize into scroll view
 * positions, and look the scroll view up themselves if it has not been found yet.
 */
#include "system/ui/widgets/UIWrapContent.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"

void UIWrapContent::DeclareFields(engine::Fields<UIWrapContent>& f) {
    f.Base<toolkit::UIWrapContent>().Field("wrapInCircle", &UIWrapContent::wrapInCircle);
}

using engine::Vector2;
using engine::Vector3;

bool UIWrapContent::CheckItemSize() {
    // Only zero is refused; the flag below is not cleared again, so the warning comes once per
    // object.
    if (itemSize != 0) return true;
    if (!mLoggedBadSize) {
        mLoggedBadSize = true;
        engine::Log::Warning("UIWrapContent " + GetGameObject()->GetName() + ": itemSize is 0, nothing is laid out");
    }
    return false;
}

// Finds the panel above and takes the scroll view from the panel's own object, so a scroll view
// placed elsewhere is not found. A movement mode other than horizontal or vertical returns false
// and leaves mHorizontal as it was.
bool UIWrapContent::CacheScrollView() {
    mTrans = engine::Ref<engine::Transform>(GetTransform());
    mPanel = GetGameObject()->GetComponentInParent<toolkit::UIPanel>();
    mScroll = mPanel ? mPanel->GetComponent<toolkit::UIScrollView>() : nullptr;
    if (!mScroll) return false;
    if (mScroll->movement == toolkit::UIScrollView::Movement::Horizontal)
        mHorizontal = true;
    else if (mScroll->movement == toolkit::UIScrollView::Movement::Vertical)
        mHorizontal = false;
    else
        return false;
    return true;
}

void UIWrapContent::CacheChild() { CacheChildren(); }

const std::vector<engine::Ref<engine::Transform>>& UIWrapContent::MChildren() {
    if (mChildren.empty()) CacheChild();
    return mChildren;
}

void UIWrapContent::StartWrap() {
    if (isStart) return;
    isStart = true;
    SortBasedOnScrollMovement();
    // Runs while mFirstTime is still set, so items that need no jump are filled here as well.
    WrapContent();
    if (mScroll) {
        if (toolkit::UIPanel* p = mScroll->GetComponent<toolkit::UIPanel>().get()) {
            engine::Ref<UIWrapContent> self(this);
            // The callback holds a Ref and tests it on each call, so a clip move that comes after
            // this list is gone does nothing.
            p->onClipMove = [self](toolkit::UIPanel& panel) {
                if (self) self->OnMove(panel);
            };
        }
    }
    mFirstTime = false;
    adjustWrapPos();
    if (!mDragScrollView) FindDragScrollView();
}

void UIWrapContent::ReStart() {
    isStart = false;
    mFirstTime = true;
    StartWrap();
}

void UIWrapContent::OnMove(toolkit::UIPanel&) { WrapContent(); }

// Does no sorting of its own: items keep the order in which CacheChild collected them.
void UIWrapContent::SortBasedOnScrollMovement() {
    if (!CacheScrollView()) return;
    CacheChild();
    ResetChildPositions();
}

void UIWrapContent::SortAlphabetically() {
    if (!CacheScrollView()) return;
    CacheChild();
    // Stable, so items that the comparison ranks equal stay in their cached order.
    std::stable_sort(mChildren.begin(), mChildren.end(),
                     [](const engine::Ref<engine::Transform>& a, const engine::Ref<engine::Transform>& b) {
                         return toolkit::UIGridLayout::SortByName(a.get(), b.get());
                     });
    ResetChildPositions();
}

void UIWrapContent::ResetChildPositions() {
    if (!CheckItemSize()) return;
    const size_t count = mChildren.size();
    for (size_t i = 0; i < count; ++i) {
        engine::Transform* t = mChildren[i].get();
        if (!t) continue;
        const Vector3 p = t->GetLocalPosition();
        const float d = static_cast<float>(static_cast<int>(i) * itemSize);
        // Item 3 with itemSize 100 goes to x 300, or to y -300 in a vertical list. The move comes
        // before UpdateItem, which reads the row back from this position.
        t->SetLocalPosition(mHorizontal ? Vector3(d, p.y, 0) : Vector3(p.x, -d, 0));
        UpdateItem(t, static_cast<int>(i), false);
    }
}

// Refills the items where they stand, passing refresh as true. Each one is also shown or hidden
// again, so changed bounds take effect here.
void UIWrapContent::RefreshChildData() {
    for (size_t i = 0; i < mChildren.size(); ++i) {
        if (engine::Transform* t = mChildren[i].get()) UpdateItem(t, static_cast<int>(i), true);
    }
}

int UIWrapContent::RealIndexAlong(float p) {
    if (!CheckItemSize()) return 0;
    int r = static_cast<int>(std::nearbyint(p / static_cast<float>(itemSize)));
    if (wrapInCircle) {
        const int n = maxIndex - minIndex;
        // Equal bounds: nothing to wrap around (and no remainder by zero).
        r = n == 0 ? minIndex + r : minIndex + (((r % n) + n) % n);
    }
    return r;
}

int UIWrapContent::getRealIndex(Vector3 localPos) { return RealIndexAlong(Along(localPos)); }

int UIWrapContent::getIndexWithRealIndex(int realIndex) {
    // Asked before the list started (from a script): the items are taken first.
    const int count = static_cast<int>(MChildren().size());
    // With 5 items, row 12 belongs to item 2. A negative row keeps a negative remainder, which
    // WrapChildPosWithRealIndex turns away.
    return count == 0 ? realIndex : realIndex % count;
}

void UIWrapContent::UpdateItem(engine::Transform* item, int wrapIndex, bool refresh) {
    if (!item) return;
    const int r = getRealIndex(item->GetLocalPosition());
    engine::GameObject* go = item->GetGameObject();
    // maxIndex is exclusive: bounds 0 and 10 show rows 0 to 9. Two negative bounds switch the
    // range test off.
    if ((minIndex < 0 && maxIndex < 0) || (minIndex <= r && r < maxIndex)) {
        go->SetActive(true);
        if (onInitializeItem) onInitializeItem(go, wrapIndex, r, refresh);
    } else {
        go->SetActive(false);
    }
}

void UIWrapContent::WrapContent() {
    // Does nothing until CacheScrollView has found the panel and scroll view.
    if (!mPanel || !mScroll || !CheckItemSize()) return;
    const int count = static_cast<int>(mChildren.size());
    const float extents = static_cast<float>(itemSize * count) * 0.5f;
    const float span = extents * 2;
    auto corners = mPanel->worldCorners();
    engine::Transform* self = GetTransform();
    // The corners arrive in world space and are brought into this object's space, where the items'
    // local positions can be compared with them.
    for (auto& c : corners) c = self->InverseTransformPoint(c);
    const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    auto axisOf = [this](Vector3 v) { return mHorizontal ? v.x : v.y; };
    const float low = axisOf(corners[0]) - static_cast<float>(itemSize);
    const float high = axisOf(corners[2]) + static_cast<float>(itemSize);
    const float centreAxis = axisOf(centre);
    for (int i = 0; i < count; ++i) {
        engine::Transform* t = mChildren[static_cast<size_t>(i)].get();
        if (!t) continue;
        const Vector3 p = t->GetLocalPosition();
        const int oldIndex = getRealIndex(p);
        float distance = axisOf(p) - centreAxis;
        // With 6 items of 100, extents is 300 and span 600. If the centre is at 350, an item at x
        // 0 is 350 behind, so it jumps to 600 and becomes row 6. An item moves by at most one span
        // in each call.
        if (distance < -extents || distance > extents) {
            Vector3 candidate = p;
            (mHorizontal ? candidate.x : candidate.y) += distance < -extents ? span : -span;
            const int newIndex = getRealIndex(candidate);
            distance = axisOf(candidate) - centreAxis;
            // A jump to a row outside the bounds is refused and the item stays where it is; equal
            // bounds allow any jump.
            if (minIndex == maxIndex || (minIndex <= newIndex && newIndex < maxIndex)) {
                t->SetLocalPosition(candidate);
                UpdateItem(t, i, false);
            }
        } else if (mFirstTime) {
            UpdateItem(t, i, false);
        }
        engine::GameObject* go = t->GetGameObject();
        if (cullContent) {
            distance +=
                axisOf(Vector3(mPanel->clipOffset().x, mPanel->clipOffset().y, 0)) - axisOf(self->GetLocalPosition());
            // A pressed item keeps its active state, so culling does not switch it off in the
            // middle of a drag.
            if (!toolkit::UICamera::IsPressed(go)) go->SetActive(distance > low && distance < high);
        } else {
            go->SetActive(true);
        }
        if (maxIndex >= 0 && (oldIndex < minIndex || oldIndex >= maxIndex)) go->SetActive(false);
    }
    // The items may have moved, so bounds the scroll view worked out earlier may no longer fit.
    mScroll->InvalidateBounds();
}

// Shifts this object so that the first item starts at the left or top edge of the clip, inside the
// soft border. With clip centre 0, view width 400, item half-width 50 and softness 4, x becomes
// -200 + 50 + 4 = -146. Only the half-size is used, not the centre of the item's bounds.
void UIWrapContent::adjustWrapPos() {
    if (!mScroll && !CacheScrollView()) return;
    if (mChildren.empty() || !mChildren[0] || !mPanel) return;
    const engine::Bounds b =
        toolkit::UIKit::CalculateRelativeWidgetBounds(mScroll->GetTransform(), mChildren[0].get(), true);
    const Vector3 e = b.extents;
    const Vector2 v = mPanel->GetViewSize();
    const engine::Vector4 clip = mPanel->baseClipRegion();
    const Vector2 s = mPanel->clipSoftness();
    engine::Transform* t = GetTransform();
    const Vector3 p = t->GetLocalPosition();
    if (mHorizontal)
        t->SetLocalPosition({clip.x - v.x / 2 + e.x + s.x, p.y, 0});
    else
        t->SetLocalPosition({p.x, clip.y + v.y / 2 - e.y - s.y, 0});
}

Vector3 UIWrapContent::getRealShouldPos(int realIndex) {
    if (MChildren().empty() || !mChildren[0]) return Vector3::zero();
    const Vector3 f = mChildren[0]->GetLocalPosition();
    const int r0 = getRealIndex(f);
    // Measured from the first item: if it is row 5 at x 500, row 8 with itemSize 100 belongs at
    // 800.
    const float d = static_cast<float>(itemSize) * static_cast<float>(realIndex - r0);
    return mHorizontal ? Vector3(f.x + d, f.y, f.z) : Vector3(f.x, f.y - d, f.z);
}

Vector3 UIWrapContent::getRealIndexShouldSpringPOS(int realIndex) {
    if (!mScroll && !CacheScrollView()) return Vector3::zero();
    Vector3 pos = mScroll->GetTransform()->GetLocalPosition();
    // The scroll view moves against the rows: row 5 of size 100 needs x -500, or y 500 in a
    // vertical list, before the limits are applied.
    const float along = static_cast<float>(realIndex) * static_cast<float>(itemSize);
    if (mHorizontal)
        pos.x = -along;
    else
        pos.y = along;
    RoundSpringLimit(pos);
    return pos;
}

// Moves the items, not the scroll view, so that the given row has an item at its place.
void UIWrapContent::WrapChildPosWithRealIndex(int realIndex) {
    StartWrap();
    if (!CheckItemSize()) return;
    const int k = getIndexWithRealIndex(realIndex);
    if (k < 0 || k >= static_cast<int>(mChildren.size()) || !mChildren[static_cast<size_t>(k)]) return;
    // One offset serves the whole list and keeps the spacing. With 5 items of 100 at rows 0 to 4,
    // row 12 uses item 2: 1200 - 200 = 1000, so the items land on rows 10 to 14.
    const Vector3 offset = getRealShouldPos(realIndex) - mChildren[static_cast<size_t>(k)]->GetLocalPosition();
    for (auto& c : mChildren) {
        if (c) c->SetLocalPosition(c->GetLocalPosition() + offset);
    }
    WrapContent();
    // WrapContent fills only the items that jump once the first pass is over, so the others would
    // still show their old rows.
    RefreshChildData();
}

Vector2 UIWrapContent::getMinSpringPos() {
    if (!mScroll && !CacheScrollView()) return Vector2::zero();
    const Vector3 u = mScroll->GetTransform()->GetLocalPosition();
    const Vector2 v = mPanel->GetViewSize();
    const float size = static_cast<float>(itemSize);
    if (mHorizontal) {
        if (minIndex == maxIndex) return {u.x - v.x, u.y};
        // Twenty rows of 100 in a window 400 wide put the far end at -(2000 - 400) = -1600.
        return {-(static_cast<float>(maxIndex) * size - v.x), u.y};
    }
    if (minIndex != maxIndex) return {u.x, static_cast<float>(minIndex) * size};
    return {u.x, u.y + v.y};
}

Vector2 UIWrapContent::getMaxSpringPos() {
    if (!mScroll && !CacheScrollView()) return Vector2::zero();
    const Vector3 u = mScroll->GetTransform()->GetLocalPosition();
    const Vector2 v = mPanel->GetViewSize();
    const float size = static_cast<float>(itemSize);
    if (mHorizontal) {
        if (minIndex != maxIndex) return {-(static_cast<float>(minIndex) * size), u.y};
        return {u.x + v.x, u.y};
    }
    if (minIndex == maxIndex) return {u.x, u.y - v.y};
    // Data shorter than the window would give a negative end, as with 2 rows of 100 in 400, so the
    // end is held at 0.
    return {u.x, std::max(0.0f, static_cast<float>(maxIndex) * size - v.y)};
}

bool UIWrapContent::couldSpringBack() {
    if (!mScroll && !CacheScrollView()) return false;
    const Vector3 u = mScroll->GetTransform()->GetLocalPosition();
    return mHorizontal ? u.x > getMinSpringPos().x : u.y > getMaxSpringPos().y;
}

bool UIWrapContent::couldSpringForward() {
    if (!mScroll && !CacheScrollView()) return false;
    const Vector3 u = mScroll->GetTransform()->GetLocalPosition();
    return mHorizontal ? u.x < getMaxSpringPos().x : u.y < getMinSpringPos().y;
}

void UIWrapContent::RoundSpringLimit(Vector3& pos) {
    const Vector2 lo = getMinSpringPos();
    const Vector2 hi = getMaxSpringPos();
    // The upper limit is applied last and wins if the two cross: 2 rows of 100 in a window 400
    // wide give limits 200 and 0, and x becomes 0.
    pos.x = std::min(hi.x, std::max(pos.x, lo.x));
    pos.y = std::min(hi.y, std::max(pos.y, lo.y));
}

bool UIWrapContent::isInBottom() {
    if (!mScroll && !CacheScrollView()) return false;
    const Vector2 v = mPanel->GetViewSize();
    const Vector2 clip = mPanel->clipOffset();
    const float end = static_cast<float>(itemSize) * static_cast<float>(maxIndex);
    // With maxIndex 20, itemSize 100 and a view of 400, the end is reached at clip offset x 1600
    // or y -1600.
    return mHorizontal ? clip.x >= end - v.x : clip.y <= -(end - v.y);
}

void UIWrapContent::FindDragScrollView() {
    // A failed search keeps the drag view already held, and registration then goes to that one.
    if (engine::Ref<toolkit::UIDragScrollView> d = GetGameObject()->GetComponentInParent<toolkit::UIDragScrollView>())
        mDragScrollView = d;
    RegisterForDragScrollView();
}

void UIWrapContent::RegisterForDragScrollView() {
    if (mDragScrollView) mDragScrollView->RegisterWrapContent(this);
}

void UIWrapContent::UnRegisterForDragScrollView() {
    if (mDragScrollView) mDragScrollView->UnRegisterWrapContent(this);
}

void UIWrapContent::OnDestroy() {
    // This object already counts as missing here, so the table entry goes by id.
    if (mDragScrollView) mDragScrollView->mWrapDic.erase(GetInstanceID());
    // Released only after the erase above, which still needs it.
    mDragScrollView.reset();
    mTrans.reset();
    toolkit::UIWrapContent::OnDestroy();
}
