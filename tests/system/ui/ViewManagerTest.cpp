// Views by name: registration, lookups, show/close/destroy and the order in
// which HandleEvent hears of them (at once for shows and load ends, queued
// for closes, destroys and sendEvent).

#include "UIFixture.h"

using nlohmann::json;
using uitest::UIFixture;

namespace {

json ShopView() {
    return json{{"name", "ui_shop"},
                {"layer", 5},
                {"children",
                 {{{"name", "ui_title"}},
                  {{"name", "box"}, {"active", false}, {"children", {{{"name", "ui_title"}}, {{"name", "ui_hidden"}}}}},
                  {{"name", "plain"}}}}};
}

}  // namespace

class ViewManager : public UIFixture {};

TEST_F(ViewManager, SyncCreateRegistersUiNamesFirstWinsAndShowsAtOnce) {
    BuildWith();
    PutView("shop", ShopView());
    ui().createUISync("shop", "ui_shop", "", "SHOP_OPEN", "");
    // At once, before the call returned.
    EXPECT_EQ(Events(), "SHOP_OPEN||ui_shop|ui_shop");
    auto view = ui().getGameObject("ui_shop", "");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetTransform()->GetParent(), Container("Container_Main"));
    EXPECT_EQ(view->GetLayer(), kLayer);
    EXPECT_TRUE(view->GetActiveSelf());
    // The first "ui_title" (depth first, root first) keeps the name.
    auto title = ui().getGameObject("ui_title", "ui_shop");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetTransform()->GetParent(), view->GetTransform());
    // Inactive objects are registered; names without "ui_" are not.
    EXPECT_TRUE(ui().getGameObject("ui_hidden", "ui_shop"));
    EXPECT_FALSE(ui().pools().at("ui_shop").count("plain"));
    // ...but a path below the UI root still finds them.
    EXPECT_EQ(ui().getGameObject("ui_shop", "Container_Main"), view);
    EXPECT_TRUE(ui().getGameObject("Container_Float", ""));
    EXPECT_FALSE(ui().getGameObject("nothing", "ui_shop"));
    EXPECT_EQ(ui().getComponent("ui_title", "ui_shop", "Transform").get(),
              static_cast<engine::Component*>(title->GetTransform()));
    EXPECT_FALSE(ui().getComponent("ui_title", "ui_shop", "UILabel"));

    // Creating it again shows the same object and raises the event again.
    view->SetActive(false);
    ui().createUISync("shop", "ui_shop", "", "AGAIN", "");
    EXPECT_EQ(ui().getGameObject("ui_shop", ""), view);
    EXPECT_TRUE(view->GetActiveSelf());
    EXPECT_EQ(Events(), "AGAIN||ui_shop|ui_shop");
}

TEST_F(ViewManager, CloseAndDestroyQueueTheirEventsShowRaisesAtOnce) {
    BuildWith();
    PutView("shop", ShopView());
    ui().createUISync("shop", "ui_shop", "", "", "");
    auto view = ui().getGameObject("ui_shop", "");
    ui().closeUI("ui_shop", "", "CLOSED");
    EXPECT_FALSE(view->GetActiveSelf());
    ui().showUI("ui_shop", "", "SHOWN");
    EXPECT_TRUE(view->GetActiveSelf());
    // The show came at once; the close waits for the late-frame delivery.
    EXPECT_EQ(Events(), "SHOWN||ui_shop|ui_shop");
    Frame();
    EXPECT_EQ(Events(), "CLOSED||ui_shop|ui_shop");

    ui().destoryUI("ui_shop", "", "GONE");
    ui().closeUI("ui_none", "", "NONE_CLOSED");
    ui().showUI("ui_none", "", "NEVER");
    ui().sendEvent("", view.get(), "k", "v");
    EXPECT_EQ(Events(), "");
    EXPECT_FALSE(ui().pools().count("ui_shop"));
    Frame();
    // The destroyed view reads as nil by the time the scripts see it.
    EXPECT_EQ(Events(), "GONE||ui_shop|nil; NONE_CLOSED||ui_none|nil");
    EXPECT_FALSE(ui().getGameObject("ui_shop", ""));

    // A destroyed view loads afresh.
    ui().createUISync("shop", "ui_shop", "", "BACK", "");
    EXPECT_EQ(Events(), "BACK||ui_shop|ui_shop");
    EXPECT_NE(ui().getGameObject("ui_shop", ""), view);
}

TEST_F(ViewManager, AsyncLoadsKeepOneInstanceAndPreloadStaysHidden) {
    BuildWith();
    PutView("shop", ShopView());
    ui().createUI("shop", "ui_shop", "", "FIRST");
    ui().createUI("shop", "ui_shop", "", "SECOND");
    EXPECT_FALSE(ui().getGameObject("ui_shop", ""));
    ASSERT_TRUE(FramesUntil([&] { return bool(ui().getGameObject("ui_shop", "")); }));
    EXPECT_EQ(Events(), "FIRST||ui_shop|ui_shop; SECOND||ui_shop|ui_shop");
    Step(3);
    EXPECT_EQ(Container("Container_Main")->GetChildCount(), 1);

    ui().preLoadUI("shop", "ui_later", "Container_Float", "PRELOADED");
    ASSERT_TRUE(FramesUntil([&] { return bool(ui().getGameObject("ui_later", "")); }));
    auto later = ui().getGameObject("ui_later", "");
    EXPECT_FALSE(later->GetActiveSelf());
    EXPECT_EQ(later->GetTransform()->GetParent(), Container("Container_Float"));
    EXPECT_EQ(Events(), "PRELOADED||ui_later|ui_later");
    // A parent that is a registered view puts the new view under its root.
    ui().createUISync("shop", "ui_inner", "ui_shop", "", "");
    EXPECT_EQ(ui().getGameObject("ui_inner", "")->GetTransform()->GetParent(),
              ui().getGameObject("ui_shop", "")->GetTransform());
}

TEST_F(ViewManager, ClosingOrDestroyingAViewWhileItLoadsCancelsTheLoad) {
    BuildWith();
    // One bundle per case: a bundle read before may come back within the call.
    for (const char* how : {"close", "destroy"}) {
        SCOPED_TRACE(how);
        const std::string asset = std::string("shop_") + how;
        PutView(asset, ShopView());
        ui().createUI(asset, "ui_shop", "", "OPENED");
        ui().createUI(asset, "ui_shop", "", "AGAIN");
        ASSERT_TRUE(ui().isLoading("ui_shop"));
        if (how[0] == 'c')
            ui().closeUI("ui_shop", "", "CLOSED");
        else
            ui().destoryUI("ui_shop", "", "CLOSED");
        // The bundle is read on another thread: wait for the load to end, then
        // one more frame for the queued close event.
        ASSERT_TRUE(FramesUntil([&] { return !ui().isLoading("ui_shop"); }));
        Frame();
        EXPECT_FALSE(ui().getGameObject("ui_shop", ""));
        EXPECT_EQ(Container("Container_Main")->GetChildCount(), 0);
        EXPECT_EQ(Events(), "CLOSED||ui_shop|nil");
    }
    // A create after the close wants the view again: it arrives and is shown once.
    PutView("shop_back", ShopView());
    ui().createUI("shop_back", "ui_shop", "", "OPENED");
    ui().closeUI("ui_shop", "", "");
    ui().createUI("shop_back", "ui_shop", "", "BACK");
    ASSERT_TRUE(FramesUntil([&] { return bool(ui().getGameObject("ui_shop", "")); }));
    EXPECT_EQ(Events(), "BACK||ui_shop|ui_shop");
    Step(3);
    EXPECT_EQ(Container("Container_Main")->GetChildCount(), 1);
}

TEST_F(ViewManager, FailuresLogAndLeaveNothingBehind) {
    BuildWith();
    PutView("shop", ShopView());
    const int before = root->GetTransform()->GetChildCount();
    ui().createUISync("shop", "ui_lost", "Container_Nowhere", "LOST", "");
    EXPECT_TRUE(log.Contains("Can not find the ui parent : Container_Nowhere (view ui_lost)")) << log.Dump();
    Step(2);
    EXPECT_EQ(root->GetTransform()->GetChildCount(), before);
    EXPECT_FALSE(ui().getGameObject("ui_lost", ""));
    // Without the default container the line names it, not an empty name.
    engine::GameObject::DestroyImmediate(Container("Container_Main")->GetGameObject());
    ui().createUISync("shop", "ui_lost2", "", "LOST", "");
    EXPECT_TRUE(log.Contains("Can not find the ui parent : Container_Main (view ui_lost2)")) << log.Dump();
    Step(2);
    EXPECT_FALSE(ui().getGameObject("ui_lost2", ""));
    root->GetComponent<toolkit::UIViewRoot>()->GetContainer("Container_Main");  // back for what follows
    // A name without the prefix is still found again: no second instance.
    ui().createUISync("shop", "plainview", "", "P1", "");
    ui().createUISync("shop", "plainview", "", "P2", "");
    Step(2);
    EXPECT_EQ(Container("Container_Main")->GetChildCount(), 1);
    EXPECT_EQ(Events(), "P1||plainview|plainview; P2||plainview|plainview");
    // The facade's substitute has no view either: the null load is logged.
    ui().initView(nullptr, {"x", "ui_x", "", "X", true});
    EXPECT_TRUE(log.Contains("CMonUIManager.initView go is null"));
    EXPECT_EQ(Events(), "");
}

TEST_F(ViewManager, ScriptsDriveViewsAndReadTheRecord) {
    BuildWith(R"(
function open()
  local m = CMonUIManager.getInstance()
  m:createUISync("shop", "ui_shop", nil, "OPEN", nil)
  local d = CMonUIManager.TEventData()
  d.m_strTargetKey = "k"
  return m:getGameObject("ui_title", "ui_shop").name .. "," .. d.m_strTargetKey .. "," .. tostring(d.m_objTarget)
end
)");
    PutView("shop", ShopView());
    Run("result = open()");
    EXPECT_EQ(GlobalText("result"), "ui_title,k,nil");
    EXPECT_EQ(Events(), "OPEN||ui_shop|ui_shop");
}
