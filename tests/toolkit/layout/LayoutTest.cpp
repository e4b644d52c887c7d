// Grids and tables against hand-computed places, the wrap content's jumps,
// and drag and drop between containers (moves, copies, kept on screen).

#include <gmock/gmock.h>

#include <map>

#include "engine/Screen.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/input/UIDragDropItem.h"
#include "toolkit/input/UIDropContainer.h"
#include "toolkit/input/UIDropRoot.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/layout/UITableLayout.h"
#include "toolkit/layout/UIWrapContent.h"

using engine::Input;
using engine::Ref;
using engine::Vector3;
using support::ToolkitFixture;
using namespace toolkit;

// Checks where layout components put their children and where dragged items end up. Grids and
// tables are laid out by calling Reposition or by announcing it for the next frame, the wrap
// content reacts to its scroll view being moved, and drags run on injected pointer input with a
// Step after each change. Results are read back as local positions, parents and child counts. The
// screen resolution is shared by all tests, so those that change it put it back at their end.
class Layout : public ToolkitFixture {
protected:
    // Looks the children up by name, so the result follows the order of the names and not that of
    // the siblings. The names must exist under the parent, as the found transform is used
    // unchecked.
    std::vector<Vector3> Places(engine::GameObject* parent, const std::vector<std::string>& names) {
        std::vector<Vector3> out;
        for (const auto& n : names) out.push_back(parent->GetTransform()->Find(n)->GetLocalPosition());
        return out;
    }
};

TEST_F(Layout, GridPlacesChildrenByArrangementAndOrder) {
    auto gridGo = UIKit::AddChild(panelGo.get());
    // The sibling order differs from the alphabetical one, which tells the two sortings apart, and
    // the common start at (7, 7) is no cell's place, so a child the grid missed would show.
    for (const char* n : {"e", "b", "d", "a", "c"}) Add(n, 7, 7, 10, 10, 1, gridGo.get());
    auto grid = gridGo->AddComponent<UIGridLayout>();
    grid->cellWidth = 100, grid->cellHeight = 50, grid->maxPerLine = 2;
    const std::vector<std::string> abc = {"a", "b", "c", "d", "e"};
    // Child i goes to column i % 2 and row i / 2 when horizontal, and the two swap when vertical.
    // The alphabetical d has i = 3 and lands at (100, -50) both ways, while c with i = 2 goes to
    // (0, -50) or (100, 0).
    struct Case {
        UIGridLayout::Arrangement arrangement;
        UIGridLayout::Sorting sorting;
        std::vector<Vector3> expect;  // a..e
    } cases[] = {
        {UIGridLayout::Arrangement::Horizontal,
         UIGridLayout::Sorting::None,
         {{100, -50, 0}, {100, 0, 0}, {0, -100, 0}, {0, -50, 0}, {0, 0, 0}}},
        {UIGridLayout::Arrangement::Horizontal,
         UIGridLayout::Sorting::Alphabetic,
         {{0, 0, 0}, {100, 0, 0}, {0, -50, 0}, {100, -50, 0}, {0, -100, 0}}},
        {UIGridLayout::Arrangement::Vertical,
         UIGridLayout::Sorting::Alphabetic,
         {{0, 0, 0}, {0, -50, 0}, {100, 0, 0}, {100, -50, 0}, {200, 0, 0}}},
    };
    for (const Case& c : cases) {
        grid->arrangement = c.arrangement;
        grid->sorting = c.sorting;
        grid->Reposition();
        EXPECT_EQ(Places(gridGo.get(), abc), c.expect) << static_cast<int>(c.arrangement);
    }
    // A hidden child gives up its cell, on the next frame when announced.
    gridGo->GetTransform()->Find("a")->GetGameObject()->SetActive(false);
    grid->arrangement = UIGridLayout::Arrangement::Horizontal;
    // Until the next frame b keeps (0, -50), its place from the vertical case; then it takes over
    // the first cell from a.
    grid->SetRepositionNextFrame();
    EXPECT_EQ(gridGo->GetTransform()->Find("b")->GetLocalPosition(), Vector3(0, -50, 0));  // not yet
    Step();
    EXPECT_EQ(Places(gridGo.get(), {"b", "c", "d", "e"}),
              (std::vector<Vector3>{{0, 0, 0}, {100, 0, 0}, {0, -50, 0}, {100, -50, 0}}));
}

TEST_F(Layout, TableSizesColumnsAndRowsByTheirLargestCell) {
    auto tableGo = UIKit::AddChild(panelGo.get());
    Add("A", 0, 0, 40, 20, 1, tableGo.get());
    Add("B", 0, 0, 60, 10, 1, tableGo.get());
    Add("C", 0, 0, 20, 30, 1, tableGo.get());
    Add("D", 0, 0, 10, 10, 1, tableGo.get());
    auto table = tableGo->AddComponent<UITableLayout>();
    table->columns = 2;
    table->padding = {5, 5};
    // Cells are aligned to the top left of their slot, not centred in it. The first column takes 5
    // + 40 + 5 = 50, so B's centre is at 50 + 5 + 30 = 85, while C, narrower than its column, sits
    // at 5 + 10 = 15.
    table->Reposition();
    // Columns 40 and 60 wide, rows 20 and 30 tall, 5 of padding around each cell.
    EXPECT_EQ(Places(tableGo.get(), {"A", "B", "C", "D"}),
              (std::vector<Vector3>{{25, -15, 0}, {85, -10, 0}, {15, -50, 0}, {60, -40, 0}}));
    // Rows now stack upwards, which flips the sign of y: C, in the second row, goes from -50 to 30
    // + 5 + 15 = 50.
    table->direction = UITableLayout::Direction::Up;
    table->Reposition();
    EXPECT_EQ(Places(tableGo.get(), {"A", "C"}), (std::vector<Vector3>{{25, 15, 0}, {15, 50, 0}}));
}

TEST_F(Layout, WrapContentJumpsItemsPastTheFarEdgeAndReportsRealIndexes) {
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 300, 100});
    auto view = panelGo->AddComponent<UIScrollView>();
    auto listGo = UIKit::AddChild(panelGo.get());
    for (int i = 0; i < 5; ++i) Add("item" + std::to_string(i), 0, 0, 90, 90, 1, listGo.get());
    auto wrap = listGo->AddComponent<UIWrapContent>();
    wrap->maxIndex = 20;  // rows 0..19
    std::vector<std::pair<std::string, int>> filled;
    wrap->onInitializeItem = [&](engine::GameObject* go, int, int real) { filled.emplace_back(go->GetName(), real); };
    Step();
    // Laid out at 0, 100, ... 400 and filled with rows 0 to 4.
    std::map<std::string, int> first(filled.begin(), filled.end());
    // The map leaves the order of the calls out of the comparison. With the window centred at 0,
    // item3 at 300 and item4 at 400 are already farther than 250 away, but they must stay: a jump
    // back by 500 would mean rows -2 and -1.
    EXPECT_EQ(first,
              (std::map<std::string, int>{{"item0", 0}, {"item1", 1}, {"item2", 2}, {"item3", 3}, {"item4", 4}}));
    filled.clear();
    // Scroll 300 to the right: the window's centre is at x 300 in the list;
    // items farther than 250 jump forward by 500.
    view->MoveRelative({-300, 0, 0});
    // No Step comes before this check, so the jump has to happen within MoveRelative. Item0 is 300
    // from the centre and moves on to 500, which is row 5; item1 at 100 is 200 away and stays.
    EXPECT_THAT(filled, ::testing::UnorderedElementsAre(std::pair<std::string, int>{"item0", 5}));
    EXPECT_EQ(listGo->GetTransform()->Find("item0")->GetLocalPosition().x, 500);
    // Back past the start: nothing below row 0 is shown.
    filled.clear();
    // The window's centre goes from 300 to -300. Item0 returns from 500 to 0, and one more jump to
    // -500, though nearer to the centre, would be row -5.
    view->MoveRelative({600, 0, 0});
    for (auto& [name, real] : filled) EXPECT_GE(real, 0) << name;
    EXPECT_EQ(listGo->GetTransform()->Find("item0")->GetLocalPosition().x, 0);
}

// Sets up a bag with a grid and a slot without one, 400 pixels apart. The item lies in the bag's
// first cell, at x -200 on the screen, and its depth of 5 puts it above both containers.
class DragDrop : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        UIKit::AddChild(panelGo.get())->AddComponent<UIDropRoot>();
        bag = Add("bag", -200, 0, 300, 100, 1);
        bag->GetGameObject()->AddComponent<UIDropContainer>();
        grid = bag->GetGameObject()->AddComponent<UIGridLayout>();
        slot = Add("slot", 200, 0, 100, 100, 1);
        slot->GetGameObject()->AddComponent<UIDropContainer>();
        item = Add("item", 0, 0, 80, 80, 5, bag->GetGameObject());
        drag = item->GetGameObject()->AddComponent<UIDragDropItem>();
        Step();
    }
    // Drags along y 0 from x0, which must lie over the item, to x1. The 10-pixel move starts the
    // drag before the long one, and a Step after each change lets a frame see every state of the
    // pointer.
    void DragMouse(float x0, float x1) {
        MouseTo(x0, 0);
        Step();
        Input::InjectMouseButton(0, true);
        Step();
        MouseTo(x0 + 10, 0);
        Step();
        MouseTo(x1, 0);
        Step();
        Input::InjectMouseButton(0, false);
        Step();
    }
    engine::Transform* Parent(UIWidget* w) { return w->GetTransform()->GetParent(); }
    Ref<UIWidget> bag, slot, item;
    Ref<UIGridLayout> grid;
    Ref<UIDragDropItem> drag;
};

TEST_F(DragDrop, ItemMovesOntoAContainerAndBack) {
    // Spelled out instead of using DragMouse, because the state in the middle of the drag is
    // checked too: the item then hangs under the drop root.
    MouseTo(-200, 0);
    Step();
    Input::InjectMouseButton(0, true);
    Step();
    MouseTo(-190, 0);
    Step();
    EXPECT_TRUE(drag->isDragging());
    EXPECT_EQ(Parent(item.get()), UIDropRoot::root());
    MouseTo(200, 0);
    Step();
    Input::InjectMouseButton(0, false);
    Step();
    EXPECT_FALSE(drag->isDragging());
    EXPECT_EQ(Parent(item.get()), slot->GetTransform());
    EXPECT_EQ(item->GetTransform()->GetLocalPosition().z, 0);
    // Back onto the bag: the grid puts it into its first cell again.
    DragMouse(200, -150);
    EXPECT_EQ(Parent(item.get()), bag->GetTransform());
    // The release was at x -150, 50 away from the first cell, so the zero position comes from the
    // grid and not from the pointer.
    EXPECT_EQ(item->GetTransform()->GetLocalPosition(), Vector3(0, 0, 0));
    // Dropped where no container is: home again.
    DragMouse(-200, 500);
    EXPECT_EQ(Parent(item.get()), bag->GetTransform());
    // With its hit box left off, the item could not be picked up again.
    EXPECT_TRUE(item->GetComponent<UIHitBox>()->GetEnabled());
}

TEST_F(DragDrop, CopiesLandInTheContainerOrVanish) {
    drag->cloneOnDrag = true;
    item->GetTransform()->SetLocalScale({1, 1, 1});
    DragMouse(-200, 200);
    // An assertion that stops the test, since GetChild(0) below needs the copy to exist.
    ASSERT_EQ(slot->GetTransform()->GetChildCount(), 1);
    EXPECT_EQ(Parent(item.get()), bag->GetTransform());  // the original stays
    EXPECT_EQ(slot->GetTransform()->GetChild(0)->GetGameObject()->GetName(), "item(Clone)");
    DragMouse(-200, 500);
    Step();
    // The second copy was released over no container. It must be gone from the slot, the bag and
    // the drop root alike, which leaves the first copy and the original.
    EXPECT_EQ(slot->GetTransform()->GetChildCount(), 1);
    EXPECT_EQ(bag->GetTransform()->GetChildCount(), 1);
    EXPECT_EQ(UIDropRoot::root()->GetChildCount(), 0);
}

TEST_F(DragDrop, DragKeptOnScreenNeedsTheMainContainerAndRespectsThePivot) {
    const int w = engine::Screen::GetWidth(), h = engine::Screen::GetHeight();
    struct Case {
        int sw, sh;
        UIWidget::Pivot pivot;
        bool widget;
        std::array<float, 4> expect;
    } cases[] = {
        // In UI units: the root is 720 high, so 1334 x 750 is 1280 x 720 of them.
        {1334, 750, UIWidget::Pivot::Center, true, {-590, 590, -335, 335}},
        {1334, 750, UIWidget::Pivot::TopLeft, true, {-640, 540, -310, 360}},
        {1334, 750, UIWidget::Pivot::BottomRight, true, {-540, 640, -360, 310}},
        {1920, 1080, UIWidget::Pivot::Center, true, {-590, 590, -335, 335}},
        {1281, 720, UIWidget::Pivot::Center, false, {-640, 640, -360, 360}},
    };
    item->SetDimensions(100, 50);
    // The limits are min x, max x, min y, max y for the pivot, so the 100 x 50 widget shifts them
    // by its extent on each side. Centre: 640 - 50 = 590 and 360 - 25 = 335. TopLeft: x may reach
    // -640 but stops at 640 - 100 = 540. Without a widget nothing is taken off. Fractions are
    // dropped: 1334 * 720 / 750 = 1280.64 counts as 1280, and half of 1281 as 640.
    for (const Case& c : cases) {
        engine::Screen::SetResolution(c.sw, c.sh, false);
        item->SetPivot(c.pivot);
        drag->mWidget = c.widget ? item : nullptr;
        EXPECT_EQ(drag->GetDragLimitDistance(), c.expect) << c.sw << " " << static_cast<int>(c.pivot);
    }
    engine::Screen::SetResolution(w, h, false);
    drag->mWidget = item;
    item->SetPivot(UIWidget::Pivot::Center);
    // No "Container_Main" under the root: the item stays where it is.
    drag->canDragOutScreen = false;
    const Vector3 before = item->GetTransform()->GetPosition();
    DragMouse(-200, 200);
    // The pointer ended over the slot, 400 pixels away, so an unchanged position shows that the
    // drag was refused and not merely limited.
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "mContainerMain is null"));
    EXPECT_EQ(item->GetTransform()->GetPosition(), before);
}

TEST_F(DragDrop, DragKeptOnScreenStopsAtTheEdge) {
    // Created under the root and found by its name; without it the drag would be refused, as in
    // the test before.
    auto main = UIKit::AddChild(root.get());
    main->SetName("Container_Main");
    drag->canDragOutScreen = false;
    const int w = engine::Screen::GetWidth(), h = engine::Screen::GetHeight();
    engine::Camera* cam = UICamera::list().front()->cachedCamera();
    // Any screen is 1280 x 720 UI units here: the centre pivot's 80-wide
    // widget stops at 640 - 40 from the centre either way.
    for (const auto& [sw, sh] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(sw);
        engine::Screen::SetResolution(sw, sh, false);
        for (float dir : {-1.0f, 1.0f}) {
            // Lets a frame pass with the new resolution before the item's place is converted to
            // pixels.
            Step();
            // Taken anew for each drag, since the same place has other pixel coordinates on the
            // other screen. Pressing at the item's pivot grabs it in the middle.
            const Vector3 at = cam->WorldToScreenPoint(item->GetTransform()->GetPosition());
            Input::InjectMousePosition(at);
            Step();
            Input::InjectMouseButton(0, true);
            Step();
            Input::InjectMousePosition(at + Vector3(dir * 10, 0, 0));
            Step();
            Input::InjectMousePosition(at + Vector3(dir * 3000, 0, 0));  // far past the edge
            Step();
            // Read while the button is still down, because the release sends the item elsewhere.
            // During the drag it has another parent, so its position is converted into the main
            // container's space.
            const Vector3 p = main->GetTransform()->InverseTransformPoint(item->GetTransform()->GetPosition());
            EXPECT_NEAR(p.x, dir * 600, 1e-3);
            Input::InjectMouseButton(0, false);
            Step();
        }
    }
    engine::Screen::SetResolution(w, h, false);
}
