/*
 * Recycles a few item objects along a scroll view's axis so that they can stand for a much longer
 * list. StartWrap finds the panel and scroll view, collects the children, lines them up and hooks
 * the panel's clip movement; from then on each move runs WrapContent, which shifts items across
 * and refills them through UpdateItem. The order of mChildren gives each item its wrap index,
 * while its position gives the real index.
 */
#include "toolkit/layout/UIWrapContent.h"

#include "engine/ComponentFields.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"

namespace toolkit {

void UIWrapContent::DeclareFields(engine::Fields<UIWrapContent>& f) {
    f.Field("itemSize", &UIWrapContent::itemSize)
        .Field("minIndex", &UIWrapContent::minIndex)
        .Field("maxIndex", &UIWrapContent::maxIndex)
        .Field("cullContent", &UIWrapContent::cullContent)
        .Field("hideInactive", &UIWrapContent::hideInactive);
}

using engine::Vector3;

// Looks up the panel above this object and the scroll view on that same panel. Only purely
// horizontal or vertical movement is accepted, since wrapping works along one axis; on false the
// sort methods leave children and positions as they were.
bool UIWrapContent::CacheScrollView() {
    mPanel = GetGameObject()->GetComponentInParent<UIPanel>();
    mScroll = mPanel ? mPanel->GetComponent<UIScrollView>() : nullptr;
    if (!mScroll) return false;
    if (mScroll->movement == UIScrollView::Movement::Horizontal)
        mHorizontal = true;
    else if (mScroll->movement == UIScrollView::Movement::Vertical)
        mHorizontal = false;
    else
        return false;
    return true;
}

void UIWrapContent::CacheChildren() {
    mChildren.clear();
    engine::Transform* t = GetTransform();
    for (int i = 0; i < t->GetChildCount(); ++i) {
        engine::Transform* c = t->GetChild(i);
        if (hideInactive && !c->GetGameObject()->IsActiveInHierarchy()) continue;
        mChildren.emplace_back(c);
    }
}

void UIWrapContent::Start() { StartWrap(); }

void UIWrapContent::StartWrap() {
    // Must come before WrapContent, which returns early until the panel, scroll view and children
    // are cached.
    SortBasedOnScrollMovement();
    WrapContent();
    if (mScroll && mPanel) {
        engine::Ref<UIWrapContent> self(this);
        mPanel->onClipMove = [self](UIPanel& p) {
            if (self) self->OnMove(p);
        };
    }
    // Cleared after the first WrapContent, which fills every item whether it moved or not.
    // OnDestroy also reads it to tell whether StartWrap has run.
    mFirstTime = false;
}

void UIWrapContent::OnMove(UIPanel&) { WrapContent(); }

void UIWrapContent::OnDestroy() {
    // The panel's hook holds this component: drop it, and let go of the
    // panel, so neither keeps the other alive.
    if (mPanel && !mFirstTime) mPanel->onClipMove = nullptr;
    mPanel.reset();
    mScroll.reset();
    mChildren.clear();
}

void UIWrapContent::SortBasedOnScrollMovement() {
    if (!CacheScrollView()) return;
    CacheChildren();
    ResetChildPositions();
}

void UIWrapContent::SortAlphabetically() {
    if (!CacheScrollView()) return;
    CacheChildren();
    std::stable_sort(mChildren.begin(), mChildren.end(),
                     [](const engine::Ref<engine::Transform>& a, const engine::Ref<engine::Transform>& b) {
                         return UIGridLayout::SortByName(a.get(), b.get());
                     });
    ResetChildPositions();
}

// Puts item i at i * itemSize along the axis, rightwards or downwards, and zeroes z. With itemSize
// 100 the third item of a vertical list sits at y = -200.
void UIWrapContent::ResetChildPositions() {
    for (size_t i = 0; i < mChildren.size(); ++i) {
        engine::Transform* t = mChildren[i].get();
        // A skipped child still uses up its slot, so the other items keep their wrap indices.
        if (!t) continue;
        const Vector3 p = t->GetLocalPosition();
        const float d = static_cast<float>(i) * itemSize;
        t->SetLocalPosition(mHorizontal ? Vector3(d, p.y, 0) : Vector3(p.x, -d, 0));
        UpdateItem(t, static_cast<int>(i));
    }
}

int UIWrapContent::RealIndexOf(Vector3 p) const {
    // Down is negative y, so the sign is turned to make indices grow downwards: y = -300 with
    // itemSize 100 is row 3. Rounding to the nearest row absorbs small position errors.
    const float along = mHorizontal ? p.x : -p.y;
    return static_cast<int>(std::nearbyint(along / static_cast<float>(itemSize)));
}

void UIWrapContent::UpdateItem(engine::Transform* item, int index) {
    if (!item) return;
    const int real = RealIndexOf(item->GetLocalPosition());
    const bool unlimited = minIndex == maxIndex;
    // An item outside the range is hidden and not filled. The upper bound is excluded, so 0 and 5
    // allow rows 0 to 4.
    if (!unlimited && (real < minIndex || real >= maxIndex)) {
        item->GetGameObject()->SetActive(false);
        return;
    }
    item->GetGameObject()->SetActive(true);
    if (onInitializeItem) onInitializeItem(item->GetGameObject(), index, real);
}

void UIWrapContent::WrapContent() {
    if (!mPanel || !mScroll || mChildren.empty() || itemSize == 0) return;
    // Half the length of all items. With 10 items of 100, extents is 500 and span 1000: when the
    // window's centre is at y = -600, the item at 0 is 600 away and jumps to -1000, becoming row
    // 10.
    const float extents = itemSize * static_cast<float>(mChildren.size()) * 0.5f;
    const float span = extents * 2;
    auto corners = mPanel->worldCorners();
    // Item positions are local to this transform, so the window corners must be brought into the
    // same space before comparing.
    for (auto& c : corners) c = GetTransform()->InverseTransformPoint(c);
    const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
    const bool unlimited = minIndex == maxIndex;
    // One item of margin on both sides keeps items active just before they enter the window.
    const float low = (mHorizontal ? corners[0].x : corners[0].y) - itemSize;
    const float high = (mHorizontal ? corners[2].x : corners[2].y) + itemSize;
    for (size_t i = 0; i < mChildren.size(); ++i) {
        engine::Transform* t = mChildren[i].get();
        if (!t) continue;
        Vector3 p = t->GetLocalPosition();
        float& axis = mHorizontal ? p.x : p.y;
        const float distance = axis - (mHorizontal ? centre.x : centre.y);
        bool moved = false;
        if (distance < -extents || distance > extents) {
            axis += distance < -extents ? span : -span;
            const int real = RealIndexOf(p);
            // p is a copy, so when the target row is out of range the shift is simply dropped and
            // the item stays where it was.
            if (unlimited || (real >= minIndex && real < maxIndex)) {
                t->SetLocalPosition(p);
                moved = true;
            }
        }
        if (moved || mFirstTime) UpdateItem(t, static_cast<int>(i));
        // Read back from the transform, because p may hold a rejected position.
        const float here = mHorizontal ? t->GetLocalPosition().x : t->GetLocalPosition().y;
        // A pressed item is left out of culling, so it is not switched off in the middle of a
        // press.
        if (cullContent && !UICamera::IsPressed(t->GetGameObject())) {
            const bool inside = here > low && here < high;
            const int real = RealIndexOf(t->GetLocalPosition());
            const bool inRange = unlimited || (real >= minIndex && real < maxIndex);
            t->GetGameObject()->SetActive(inside && inRange);
        }
    }
    // Moved or hidden items change the extent of the content, so the scroll view must not keep its
    // old bounds.
    mScroll->InvalidateBounds();
}

}  // namespace toolkit
