// The game's wrap content: jumps of a bounded, unbounded and circular list,
// half-to-even rounding (Python's round as the oracle), culling, jumps to a
// row, spring limits and registration with the drag-scroll view.

#include <gmock/gmock.h>

#include <map>

#include "WidgetFixture.h"
#include "system/ui/widgets/UIWrapContent.h"
#include "toolkit/layout/UIDragScrollView.h"

using engine::Ref;
using engine::Vector3;
using toolkit::UIKit;
using toolkit::UIScrollView;

namespace {

class WrapContent : public widgettest::WidgetFixture {
protected:
    // A panel of its own clipping a 300 x 400 window, with a scroll view.
    Ref<UIScrollView> Window(UIScrollView::Movement m, float h = 400) {
        auto go = UIKit::AddChild(root.get());
        auto p = go->AddComponent<toolkit::UIPanel>();
        p->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
        p->SetBaseClipRegion({0, 0, 300, h});
        p->SetClipSoftness({0, 0});
        auto v = go->AddComponent<UIScrollView>();
        v->movement = m;
        return v;
    }
    // `items` items of size 100 (widgets 90 high); the list starts where its
    // first item touches the window's near edge.
    void Build(int items, int minIndex, int maxIndex, bool circle = false,
               UIScrollView::Movement m = UIScrollView::Movement::Vertical, float h = 400) {
        view = Window(m, h);
        listGo = UIKit::AddChild(view->GetGameObject());
        listGo->SetName("list");
        if (m == UIScrollView::Movement::Vertical)
            listGo->GetTransform()->SetLocalPosition({0, h / 2 - 45, 0});
        else
            listGo->GetTransform()->SetLocalPosition({-105, 0, 0});
        for (int i = 0; i < items; ++i) Add("item" + std::to_string(i), 0, 0, 90, 90, 1, listGo.get());
        wrap = listGo->AddComponent<UIWrapContent>();
        wrap->minIndex = minIndex;
        wrap->maxIndex = maxIndex;
        wrap->wrapInCircle = circle;
        wrap->onInitializeItem = [this](engine::GameObject* go, int, int real, bool refresh) {
            rows[go->GetName()] = real;
            if (refresh) ++refreshes;
        };
        Step();
    }
    engine::Transform* Item(int i) { return listGo->GetTransform()->Find("item" + std::to_string(i)); }
    bool Shown(int i) { return Item(i)->GetGameObject()->GetActiveSelf(); }
    std::vector<int> ShownRows() {
        std::vector<int> out;
        for (int i = 0; i < 5; ++i) {
            if (Shown(i)) out.push_back(wrap->getRealIndex(Item(i)->GetLocalPosition()));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    Ref<UIScrollView> view;
    Ref<engine::GameObject> listGo;
    Ref<UIWrapContent> wrap;
    std::map<std::string, int> rows;
    int refreshes = 0;
};

TEST_F(WrapContent, BoundedVerticalListMovesTopItemsDownUntilTheLastRow) {
    Build(5, 0, 10);
    // The first item touches the top edge of the window: 200 - 45.
    EXPECT_FLOAT_EQ(listGo->GetTransform()->GetLocalPosition().y, 155);
    EXPECT_EQ(rows, (std::map<std::string, int>{{"item0", 0}, {"item1", 1}, {"item2", 2}, {"item3", 3}, {"item4", 4}}));
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4}));
    for (int step = 1; step <= 5; ++step) {
        view->MoveRelative({0, 100, 0});
        // The item that left the top now shows row 4 + step at the bottom.
        const int moved = (step - 1) % 5;
        EXPECT_EQ(rows["item" + std::to_string(moved)], 4 + step) << step;
        EXPECT_FLOAT_EQ(Item(moved)->GetLocalPosition().y, -100.0f * (4 + step));
    }
    EXPECT_EQ(ShownRows(), (std::vector<int>{5, 6, 7, 8, 9}));
    // Row 10 does not exist: the top item stays where it is.
    const Vector3 before = Item(0)->GetLocalPosition();
    view->MoveRelative({0, 100, 0});
    EXPECT_EQ(Item(0)->GetLocalPosition(), before);
    EXPECT_EQ(rows["item0"], 5);
    // And back up to the start.
    view->MoveRelative({0, -600, 0});
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(WrapContent, BoundsDecideWhichJumpsAreTakenAndWhichItemsShow) {
    struct Case {
        int minIndex, maxIndex;
        bool jumps;
        std::vector<int> shownAfterScroll;
    } cases[] = {
        {-1, -1, true, {1, 2, 3, 4, 5}},   // unbounded: everything goes, everything shows
        {-1, -5, false, {0, 1, 2, 3, 4}},  // shown, but no jump accepted
        {0, 0, true, {}},                  // the defaults: jumps accepted, every item hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minIndex) + ".." + std::to_string(c.maxIndex));
        rows.clear();
        Build(5, c.minIndex, c.maxIndex);
        view->MoveRelative({0, 100, 0});
        EXPECT_EQ(Item(0)->GetLocalPosition().y == -500, c.jumps);
        EXPECT_EQ(ShownRows(), c.shownAfterScroll);
    }
}

TEST_F(WrapContent, CircleMapsRowsAroundTheRangeWithHalvesToEven) {
    Build(5, 0, 10, true);
    // Python: [((round(p / 100)) % 10) for p in ...]; round halves to even.
    struct Case {
        float along;
        int real;
    } cases[] = {{-100, 9}, {2300, 3}, {150, 2}, {250, 2}, {-50, 0}, {-150, 8}, {949, 9}, {1000, 0}};
    for (const Case& c : cases) EXPECT_EQ(wrap->getRealIndex({0, -c.along, 0}), c.real) << c.along;
    // Scrolling up past row 0 shows row 9 above it.
    view->MoveRelative({0, -100, 0});
    EXPECT_EQ(rows["item4"], 9);
    EXPECT_FLOAT_EQ(Item(4)->GetLocalPosition().y, 100);
    EXPECT_TRUE(Shown(4));
    // Equal bounds: the mapping only adds minIndex.
    wrap->minIndex = wrap->maxIndex = 3;
    EXPECT_EQ(wrap->getRealIndex({0, 200, 0}), 1);
}

TEST_F(WrapContent, CullingHidesItemsOutsideTheWindowAndOneSizeOfSlack) {
    // A 100-high window: rows 0 and 1 lie within 50 + 100 of its centre;
    // rows 2 and 3 do not. Row 4's jump to the top (row -1) is refused, and
    // its culling is measured from the refused place, inside the slack.
    Build(5, 0, 10, false, UIScrollView::Movement::Vertical, 100);
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 4}));
    wrap->cullContent = false;
    wrap->WrapContent();
    EXPECT_EQ(ShownRows(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(WrapContent, JumpToARowPlacesItAndRefillsEveryItem) {
    Build(5, 0, 100);
    // The script springs the view to the row, then jumps the items there.
    view->MoveRelative(wrap->getRealIndexShouldSpringPOS(42) - view->GetTransform()->GetLocalPosition());
    refreshes = 0;
    wrap->WrapChildPosWithRealIndex(42);
    // Item 42 % 5 = 2 shows row 42, where row 42 belongs.
    EXPECT_EQ(rows["item2"], 42);
    EXPECT_FLOAT_EQ(Item(2)->GetLocalPosition().y, -4200);
    EXPECT_EQ(refreshes, 5);
    // A negative row names no item: nothing moves.
    const Vector3 before = Item(0)->GetLocalPosition();
    wrap->WrapChildPosWithRealIndex(-3);
    EXPECT_EQ(Item(0)->GetLocalPosition(), before);
    // The first item now shows row 45 at -4500.
    EXPECT_EQ(wrap->getRealShouldPos(7), Vector3(0, -700, 0));
}

TEST_F(WrapContent, SpringLimitsFollowTheTables) {
    Build(5, 0, 10);
    // Vertical, 10 rows of 100 in a 400 view: 0 .. 600 for the scroll view.
    EXPECT_EQ(wrap->getMinSpringPos(), engine::Vector2(0, 0));
    EXPECT_EQ(wrap->getMaxSpringPos(), engine::Vector2(0, 600));
    Vector3 p{5, 900, 3};
    wrap->RoundSpringLimit(p);
    EXPECT_EQ(p, Vector3(0, 600, 3));
    EXPECT_EQ(wrap->getRealIndexShouldSpringPOS(2), Vector3(0, 200, 0));
    EXPECT_EQ(wrap->getRealIndexShouldSpringPOS(9), Vector3(0, 600, 0));
    EXPECT_FALSE(wrap->isInBottom());
    view->MoveRelative({0, 600, 0});
    EXPECT_TRUE(wrap->isInBottom());
    // Rows that fit in the view: the maximum is 0, not negative.
    wrap->maxIndex = 3;
    EXPECT_EQ(wrap->getMaxSpringPos().y, 0);
}

TEST_F(WrapContent, HorizontalSpringLimits) {
    Build(5, 2, 10, false, UIScrollView::Movement::Horizontal);
    // View 300 wide: from -(1000 - 300) to -(2 * 100).
    EXPECT_EQ(wrap->getMinSpringPos(), engine::Vector2(-700, 0));
    EXPECT_EQ(wrap->getMaxSpringPos(), engine::Vector2(-200, 0));
    EXPECT_TRUE(wrap->couldSpringBack());      // 0 > -700
    EXPECT_FALSE(wrap->couldSpringForward());  // 0 < -200 is false
}

TEST_F(WrapContent, ZeroItemSizeLaysNothingOutAndSaysSoOnce) {
    view = Window(UIScrollView::Movement::Vertical);
    listGo = UIKit::AddChild(view->GetGameObject());
    for (int i = 0; i < 3; ++i) Add("item" + std::to_string(i), 0, 7, 90, 90, 1, listGo.get());
    wrap = listGo->AddComponent<UIWrapContent>();
    wrap->itemSize = 0;
    wrap->minIndex = -1, wrap->maxIndex = -1;
    Step();
    view->MoveRelative({0, 100, 0});
    wrap->WrapChildPosWithRealIndex(4);
    EXPECT_EQ(Item(2)->GetLocalPosition(), Vector3(0, 7, 0));
    EXPECT_EQ(log.Count(engine::LogType::Warning, "itemSize is 0"), 1);
}

TEST_F(WrapContent, RegistersWithTheDragScrollViewAboveAndLeavesWhenDestroyed) {
    view = Window(UIScrollView::Movement::Vertical);
    auto holder = UIKit::AddChild(view->GetGameObject());
    auto drag = holder->AddComponent<toolkit::UIDragScrollView>();
    listGo = UIKit::AddChild(holder.get());
    Add("item0", 0, 0, 90, 90, 1, listGo.get());
    wrap = listGo->AddComponent<UIWrapContent>();
    Step();
    EXPECT_EQ(wrap->mDragScrollView.get(), drag.get());
    EXPECT_EQ(drag->mWrapDic.size(), 1u);
    EXPECT_FALSE(drag->RegisterWrapContent(wrap.get()));
    engine::GameObject::Destroy(listGo.get());
    Step();
    EXPECT_TRUE(drag->mWrapDic.empty());
}

}  // namespace

namespace {

// Asked before the list ever started: the items are taken first, as the
// item list does, so the answers count them.
TEST_F(WrapContent, IndexAndPositionQueriesTakeTheItemsFirst) {
    auto go = UIKit::AddChild(root.get());
    go->SetActive(false);  // never woken: the item list is still empty
    for (int i = 0; i < 3; ++i) {
        auto item = UIKit::AddChild(go.get());
        item->GetTransform()->SetLocalPosition({0, -100.0f * static_cast<float>(i), 0});
    }
    auto w = go->AddComponent<UIWrapContent>();
    w->itemSize = 100;
    EXPECT_EQ(w->getIndexWithRealIndex(7), 1);
    EXPECT_EQ(w->getRealShouldPos(4), Vector3(0, -400, 0));
}

}  // namespace
