// The recycling list: the first fill, jumps to a row, scrolling past the end
// of the data, recycling through the pool, the events per added row.

#include <gmock/gmock.h>

#include "engine/Application.h"

#include "../UIFixture.h"
#include "script/Class.h"
#include "system/ui/widgets/CLoopScrollView.h"
#include "system/ui/widgets/WidgetComponents.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"

using engine::Ref;
using engine::Vector3;
using toolkit::UIKit;

// Fills a recycling list inside a clipped scroll view and compares its chain of row items with the
// rows the scroll position calls for. The fixture builds the scene and the Lua bindings; a test
// then calls Init or GotoIndex, lets frames pass and reads itemsList for the rows in use and
// itemLoop for the pooled items. Scrolling means moving the view and running a frame, after which
// the list has moved items between those two. Row numbers start at 1, while positions in itemsList
// start at 0.
void RegisterCLoopScrollView(lua_State*);

namespace {

// The window is 400 high, and rows are 90 tall, 100 apart, the first centred at y 150. Row d is
// centred at 150 - 100 (d - 1), so at rest rows 1 to 4 (150, 50, -50, -150) lie within -200..200.
// Changing one of these numbers in SetUp changes the rows and positions the tests expect.
class LoopList : public uitest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto panelGo = UIKit::AddChild(root.get());
        auto panel = panelGo->AddComponent<toolkit::UIPanel>();
        panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
        panel->SetBaseClipRegion({0, 0, 300, 400});
        panel->SetClipSoftness({0, 0});
        view = panelGo->AddComponent<toolkit::UIScrollView>();
        content = UIKit::AddChild(panelGo.get());
        auto holder = UIKit::AddChild(root.get());
        // The holder sits 5000 units aside because Clear(false) leaves the returned items active:
        // they must not turn up in the window.
        holder->GetTransform()->SetLocalPosition({5000, 0, 0});
        pool = UIKit::AddChild(holder.get());
        auto w = UIKit::AddWidget<toolkit::UIWidget>(holder.get());
        w->SetDimensions(280, 90);
        // No scroll view is set here; the first test finds the copies' drag component pointing at
        // the list's own view.
        w->GetGameObject()->AddComponent<toolkit::UIDragScrollView>();
        prefab = w->GetGameObject();
        prefab->SetActive(false);
        listGo = engine::GameObject::Create("list");
        // The object stays inactive until its references are set, because the list checks them
        // when it wakes and logs an error for unset ones.
        listGo->SetActive(false);
        list = listGo->AddComponent<CLoopScrollView>();
        list->itemPrefab = prefab;
        list->scrollView = view;
        list->itemParent = content;
        list->poolParent = engine::Ref<engine::Transform>(pool->GetTransform());
        list->height = 100;
        list->itemStartPos = {0, 150, 0};
        listGo->SetActive(true);
        // The earlier function is captured by value, so the new one can extend its result without
        // calling itself. This has to be in place before BuildWith, or the scripts would have no
        // CLoopScrollView.
        auto previous = services.bindList;
        services.bindList = [previous] {
            script::BindList l = previous();
            l.push_back({"CLoopScrollView", &RegisterCLoopScrollView});
            return l;
        };
        // Both callbacks append to the one table, so it shows fills and returns in the order they
        // were called.
        BuildWith(R"(
inits = {}
function fill(list, n)
  list:Init(n, function(i, t) inits[#inits + 1] = i .. "=" .. t.gameObject.name end,
            function(i, t) inits[#inits + 1] = "back " .. i end)
end
)");
    }
    void TearDown() override {
        listGo.reset();
        UIFixture::TearDown();
    }
    std::vector<int> Chain() {
        std::vector<int> out;
        for (CLoopItemObject* i : list->itemsList) out.push_back(i->dataIndex);
        return out;
    }
    // Both ends are included: Range(49, 63) has 15 entries. It is empty when a is above b.
    static std::vector<int> Range(int a, int b) {
        std::vector<int> v;
        for (int i = a; i <= b; ++i) v.push_back(i);
        return v;
    }
    // Callbacks that record "i<row>" and "r<row>".
    void InitRecording(int count) {
        // The lambdas hold this, so the list must not call them after the fixture is gone.
        list->Init(
            count, [this](int d, engine::Transform*) { calls.push_back("i" + std::to_string(d)); },
            [this](int d, engine::Transform*) { calls.push_back("r" + std::to_string(d)); });
    }
    Ref<toolkit::UIScrollView> view;
    Ref<engine::GameObject> content, pool, prefab, listGo;
    Ref<CLoopScrollView> list;
    std::vector<std::string> calls;
};

// Each of the three rows gets its init callback during Init itself, but only rows 2 and 3 raise an
// event: the first row is placed directly rather than added to the chain.
TEST_F(LoopList, InitFillsRowsInOrderAndRaisesEventsForTheAddedOnes) {
    list->eventID = "ROW";
    InitRecording(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"i1", "i2", "i3"}));
    ASSERT_EQ(Chain(), (std::vector<int>{1, 2, 3}));
    for (int i = 0; i < 3; ++i) {
        engine::Transform* t = list->itemsList[i]->widget->GetTransform();
        EXPECT_EQ(t->GetGameObject()->GetName(), "item" + std::to_string(i + 1));
        // Index 2 is row 3, at 150 - 200 = -50.
        EXPECT_EQ(t->GetLocalPosition(), Vector3(0, 150.0f - 100.0f * i, 0));
        EXPECT_EQ(t->GetParent(), content->GetTransform());
    }
    // Items drag the list.
    EXPECT_EQ(list->itemsList[0]->widget->GetComponent<toolkit::UIDragScrollView>()->scrollView.get(), view.get());
    Frame();
    EXPECT_EQ(Events(), "ROW|2||nil; ROW|3||nil");
}

// Four rows would fill the window, yet Init builds 15 at once, and a frame without scrolling
// neither adds nor recycles one.
TEST_F(LoopList, InitBuildsTheWholeChainWhileTheFirstItemShows) {
    InitRecording(100);
    EXPECT_EQ(Chain(), Range(1, 15));
    Frame();
    EXPECT_EQ(Chain(), Range(1, 15));
    EXPECT_EQ(list->cloneCount(), 15u);
}

TEST_F(LoopList, GotoIndexFillsTheWindowAtOnce) {
    list->eventID = "ROW";
    // No Init comes first: GotoIndex takes the row count itself and works without callbacks.
    ASSERT_TRUE(list->GotoIndex(50, 100));
    // Row 49 lies above the window: the chain is it and the rows after it.
    EXPECT_EQ(Chain(), Range(49, 63));
    // The row asked for takes the start position, so the row before it is centred at 250 with its
    // lower edge at 205, just over the window's top at 200.
    EXPECT_EQ(list->itemsList[1]->widget->GetTransform()->GetLocalPosition(), Vector3(0, 150, 0));
    Frame();
    EXPECT_EQ(Chain(), Range(49, 63));
    // The event order is part of the check: the row before, then the rows after, and the requested
    // row last.
    std::string expect = "ROW|49||nil";
    for (int i = 51; i <= 63; ++i) expect += "; ROW|" + std::to_string(i) + "||nil";
    EXPECT_EQ(Events(), expect + "; ROW|50||nil");
}

// A fling far faster than one row a frame, down through 1,000 rows and back:
// every frame the rows in the window are on screen, each where its row
// belongs, and the chain is the row before them and the rows after.
TEST_F(LoopList, AFastFlingShowsTheRightRowsEveryFrame) {
    InitRecording(1000);
    const float speed = 120;  // units per frame: 1.2 rows
    auto check = [&](float moved, const char* way, int frame) {
        // Content moved up by `moved`: row d's centre is at 150 - 100 (d - 1) + moved
        // in the window, which shows -200..200 and items 90 tall.
        int firstShown = 0, lastShown = 0;
        // The shown rows are worked out from geometry alone, independently of the list. After two
        // frames moved is 240: row 2 has its lower edge at 245 and is out, row 3 has it at 145 and
        // is the first shown.
        for (int d = 1; d <= 1000; ++d) {
            const float c = 150 - 100.0f * (d - 1) + moved;
            if (c + 45 > -200 && c - 45 < 200) {
                if (!firstShown) firstShown = d;
                lastShown = d;
            }
        }
        std::vector<int> chain = Chain();
        ASSERT_FALSE(chain.empty()) << way << " frame " << frame;
        // With row 3 shown first the chain must be 2 to 16. At the top there is no row before the
        // first, hence the lower bound of 1; near the end the chain gets shorter, hence the bound
        // of 1000.
        const int want = std::max(1, firstShown - 1);
        ASSERT_EQ(chain.front(), want) << way << " frame " << frame;
        ASSERT_EQ(chain, Range(want, std::min(1000, want + 14))) << way << " frame " << frame;
        ASSERT_LE(lastShown, chain.back());
        for (CLoopItemObject* i : list->itemsList) {
            const Vector3 at = i->widget->GetTransform()->GetLocalPosition();
            // Positions are local to the content, so a row's place does not depend on how far the
            // view has moved.
            ASSERT_EQ(at, Vector3(0, 150 - 100.0f * (i->dataIndex - 1), 0)) << "row " << i->dataIndex;
            ASSERT_TRUE(i->widget->GetGameObject()->IsActiveInHierarchy());
            ASSERT_EQ(i->widget->GetGameObject()->GetName(), "item" + std::to_string(i->dataIndex));
        }
    };
    float moved = 0;
    // 100000 / 120 gives 833 frames and a move of 99,960. Row 1000 is then centred at 210 with its
    // lower edge at 165, so a row is still on screen in the last frame.
    const int frames = static_cast<int>(100 * 1000 / speed);
    for (int f = 1; f <= frames; ++f) {
        view->MoveRelative({0, speed, 0});
        moved += speed;
        Frame();
        check(moved, "down", f);
        // A failed ASSERT inside the lambda only leaves the lambda, so the loop has to stop
        // itself.
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(Chain().back(), 1000);
    for (int f = 1; f <= frames; ++f) {
        view->MoveRelative({0, -speed, 0});
        moved -= speed;
        Frame();
        check(moved, "up", f);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(Chain(), Range(1, 15));
    EXPECT_EQ(list->cloneCount(), 15u);  // the pool served every row
}

TEST_F(LoopList, ScrollingRecyclesFrontItemsAndStopsAtTheLastRow) {
    InitRecording(20);
    calls.clear();
    // 40 moves of 100 go 4,000 units, twice the length of 20 rows, so the view ends well past the
    // last row.
    for (int i = 0; i < 40; ++i) {
        view->MoveRelative({0, 100, 0});
        Frame();
    }
    EXPECT_EQ(list->itemsList.back()->dataIndex, 20);
    // Beyond the end no rows remain to refill the chain, so only its upper limit is fixed.
    EXPECT_LE(list->itemsList.size(), 15u);
    // Pooled items were reused, not cloned anew.
    EXPECT_EQ(list->cloneCount(), 15u);
    // Each recycled row reported itself; the pooled nodes read -1.
    EXPECT_THAT(calls, ::testing::Contains("r1"));
    for (CLoopItemObject* i : list->itemLoop) EXPECT_EQ(i->dataIndex, -1);
    // Consecutive rows along the chain, linked both ways.
    for (size_t k = 1; k < list->itemsList.size(); ++k) {
        EXPECT_EQ(list->itemsList[k]->dataIndex, list->itemsList[k - 1]->dataIndex + 1);
        EXPECT_EQ(list->itemsList[k]->preObj, list->itemsList[k - 1]);
        EXPECT_EQ(list->itemsList[k - 1]->nextObj, list->itemsList[k]);
    }
    // firstItem is kept apart from the vector and must follow when the front item is recycled.
    EXPECT_EQ(list->firstItem, list->itemsList.front());
}

// Clear(false) moves the items to the pool's parent and leaves them active; SetEnDisable then
// switches them off without dropping them from itemLoop.
TEST_F(LoopList, ClearAndSetEnDisableKeepThePool) {
    InitRecording(5);
    list->Clear(false);
    EXPECT_TRUE(list->itemsList.empty());
    ASSERT_EQ(list->itemLoop.size(), 5u);
    for (CLoopItemObject* i : list->itemLoop) {
        EXPECT_TRUE(i->widget->GetGameObject()->GetActiveSelf());
        EXPECT_EQ(i->widget->GetTransform()->GetParent(), pool->GetTransform());
    }
    list->SetEnDisable();
    EXPECT_EQ(list->itemLoop.size(), 5u);
    for (CLoopItemObject* i : list->itemLoop) EXPECT_FALSE(i->widget->GetGameObject()->GetActiveSelf());
    // Nothing runs while maxCount is 0.
    InitRecording(0);
    Frame();
    EXPECT_TRUE(list->itemsList.empty());
}

TEST_F(LoopList, GotoIndexOutsideTheDataIsRefused) {
    InitRecording(10);
    // Valid rows are 1 to the count, so 0 and 11 are the nearest wrong values on either side. Each
    // refusal logs one warning and leaves the chain as it was.
    for (int bad : {0, -1, 11}) {
        EXPECT_FALSE(list->GotoIndex(bad, 10)) << bad;
        EXPECT_EQ(Chain(), Range(1, 10));
    }
    EXPECT_EQ(log.Count(engine::LogType::Warning, "GotoIndex"), 3);
}

TEST_F(LoopList, ScriptsFillTheListWithLuaFunctions) {
    lua_State* L = mgr->m_LuaState;
    script::Stack<engine::Ref<CLoopScrollView>>::Push(L, list);
    lua_setglobal(L, "theList");
    // Clear returns the items from the front, so row 1 reports before row 2.
    Run("fill(theList, 2) theList:Clear(false) result = table.concat(inits, ' ')");
    EXPECT_EQ(GlobalText("result"), "1=item1 2=item2 back 1 back 2");
    Run("theList.maxRowNum = 4 theList:GotoIndex(3, 9) n = #theList.itemsList");
    EXPECT_EQ(Global("n"), 4);  // rows 2 to 5: from the row before the shown one, maxRowNum in all
}

// A list whose template, scroll view and parents are references of its view's
// template: the view opened by name fills its window.
TEST_F(LoopList, AListSetUpInAViewTemplateFillsOnceOpened) {
    RegisterWidgetComponents();
    PutView("loopview", nlohmann::json::parse(R"({
      "name": "ui_loop", "layer": 5,
      "children": [
        { "name": "window", "id": 10, "components": [
            { "type": "UIPanel", "fields": { "clipping": 1, "baseClipRegion": [0, 0, 300, 400], "clipSoftness": [0, 0] } },
            { "type": "UIScrollView" } ],
          "children": [ { "name": "content", "id": 11 } ] },
        { "name": "pool", "id": 12, "position": [5000, 0, 0] },
        { "name": "proto", "id": 13, "active": false,
          "components": [ { "type": "UIWidget", "fields": { "width": 280, "height": 90 } } ] },
        { "name": "list", "components": [ { "type": "CLoopScrollView", "fields": {
            "itemPrefab": { "ref": 13 }, "scrollView": { "ref": 10 }, "itemParent": { "ref": 11 },
            "poolParent": { "ref": 12 }, "height": 100, "itemStartPos": [0, 150, 0] } } ] } ] })"));
    ui().createUISync("loopview", "ui_loop", "", "", "");
    // This local hides the fixture's view: from here on the test uses the list inside the opened
    // view, not the one from SetUp.
    auto view = ui().getGameObject("ui_loop", "");
    ASSERT_TRUE(view);
    engine::Transform* v = view->GetTransform();
    Ref<CLoopScrollView> l = v->Find("list")->GetGameObject()->GetComponent<CLoopScrollView>();
    ASSERT_TRUE(l);
    // A ref in the template becomes whatever its field holds: a game object for 13 and 11, the
    // scroll view component for 10, a transform for 12.
    EXPECT_EQ(l->itemPrefab.get(), v->Find("proto")->GetGameObject());
    EXPECT_EQ(l->scrollView.get(), v->Find("window")->GetGameObject()->GetComponent<toolkit::UIScrollView>().get());
    EXPECT_EQ(l->itemParent.get(), v->Find("window/content")->GetGameObject());
    EXPECT_EQ(l->poolParent.get(), v->Find("pool"));
    EXPECT_EQ(l->itemStartPos, Vector3(0, 150, 0));
    // Null callbacks are allowed; the chain is filled all the same.
    l->Init(30, nullptr, nullptr);
    Frame();
    ASSERT_EQ(l->itemsList.size(), 15u);
    EXPECT_EQ(l->itemsList.front()->widget->GetTransform()->GetParent(), v->Find("window/content"));
    EXPECT_FALSE(log.Contains(engine::LogType::Error, "CLoopScrollView"));
}

// At quit the Lua state goes before the list: the items it returns to the
// pool then call no script.
TEST_F(LoopList, QuittingRecyclesWithoutCallingTheClosedScripts) {
    lua_State* L = mgr->m_LuaState;
    script::Stack<engine::Ref<CLoopScrollView>>::Push(L, list);
    lua_setglobal(L, "theList");
    Run("fill(theList, 5)");
    ASSERT_EQ(list->itemsList.size(), 5u);
    ASSERT_TRUE(engine::Application::Quit());
    // The list still holds the two Lua functions passed by fill, whose state is now gone.
    engine::GameObject::DestroyImmediate(mgr->GetGameObject());
    // Deactivating the list returns its five items to the pool, the moment at which the recycle
    // callback would otherwise run.
    listGo->SetActive(false);
    EXPECT_EQ(list->itemsList.size(), 0u);
    EXPECT_EQ(list->itemLoop.size(), 5u);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Lua function not called"), 0) << log.Dump();
}

TEST_F(LoopList, MissingReferencesAreReportedWhenTheListWakes) {
    auto go = engine::GameObject::Create("bare");
    // The object is already active, so the list wakes inside AddComponent and logs at once, with
    // no frame needed.
    go->AddComponent<CLoopScrollView>();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "CLoopScrollView(bare)"));
}

}  // namespace
