#pragma once
// The game's wrap content, in place of the toolkit's stock one: a long list
// of data rows shown with the few item objects below this object. Items sit
// itemSize apart along the scroll axis; when the clip moves, an item farther
// from the window's centre than half the items' total length jumps by that
// length to the other side and the script refills it. Bounded, unbounded
// (both bounds negative) or circular (wrapInCircle) lists; jumps to a row,
// the scroll positions at the ends of the data, and registration with the
// drag-scroll view above so a drag survives the item under the finger being
// culled.
//
// It derives from the toolkit's wrap content so the toolkit's drag-scroll
// view can hold it in its registration table.

#include <functional>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/layout/UIWrapContent.h"

class UIWrapContent : public toolkit::UIWrapContent {
public:
    static void DeclareFields(engine::Fields<UIWrapContent>& f);

    // (item, wrap index, real index, refresh: filled again without moving).
    using OnInitializeItem = std::function<void(engine::GameObject*, int, int, bool)>;

    bool wrapInCircle = false;
    OnInitializeItem onInitializeItem;
    engine::Ref<engine::Transform> mTrans;
    engine::Ref<toolkit::UIDragScrollView> mDragScrollView;
    bool isStart = false;

    // The start step: once, until ReStart.
    void StartWrap() override;
    void ReStart();
    void OnMove(toolkit::UIPanel& panel) override;
    void SortBasedOnScrollMovement() override;
    void SortAlphabetically() override;
    void ResetChildPositions() override;
    void RefreshChildData();
    void WrapContent() override;
    void UpdateItem(engine::Transform* item, int index) override { UpdateItem(item, index, false); }
    virtual void UpdateItem(engine::Transform* item, int wrapIndex, bool refresh);
    void adjustWrapPos();

    int getRealIndex(engine::Vector3 localPos);
    int getIndexWithLocalPos(engine::Vector3 localPos) { return getIndexWithRealIndex(getRealIndex(localPos)); }
    int getIndexWithRealIndex(int realIndex);
    engine::Vector3 getRealShouldPos(int realIndex);
    engine::Vector3 getRealIndexShouldSpringPOS(int realIndex);
    void WrapChildPosWithRealIndex(int realIndex);

    engine::Vector2 getMinSpringPos();
    engine::Vector2 getMaxSpringPos();
    bool couldSpringBack();
    bool couldSpringForward();
    void RoundSpringLimit(engine::Vector3& pos);
    bool isInBottom();

    void FindDragScrollView();
    void RegisterForDragScrollView();
    void UnRegisterForDragScrollView();

    bool CacheScrollView();
    void CacheChild();
    // The items; rebuilt first when empty.
    const std::vector<engine::Ref<engine::Transform>>& MChildren();
    bool horizontal() const { return mHorizontal; }
    bool firstTime() const { return mFirstTime; }

protected:
    void OnDestroy() override;

private:
    // itemSize 0 would divide by zero: such a list lays nothing out and says
    // so once.
    bool CheckItemSize();
    // Rounded (half to even) and, with wrapInCircle, mapped into the range.
    int RealIndexAlong(float p);
    float Along(engine::Vector3 p) const { return mHorizontal ? p.x : -p.y; }
    bool mLoggedBadSize = false;
};
