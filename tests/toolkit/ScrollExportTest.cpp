// Scripts drive the scrolling, layout and text-by-key exports: the value
// forms (write-only scroll amounts), layout calls, callbacks from Lua.

#include "toolkit/ToolkitScriptFixture.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/layout/UIWrapContent.h"
#include "toolkit/text/UITextTable.h"

using support::ToolkitFixture;
using namespace toolkit;

// Drives a scroll view, a grid and the text table from Lua and checks where the objects end up.
// The single test clips the fixture's panel, fills it with rows and scrolls it by script, then
// lays out a small grid and looks up a translated text. The text table is static and outlives the
// fixture, so teardown clears it.
class ScrollExport : public support::ToolkitScriptFixture {
protected:
    void SetUp() override {
        ToolkitScriptFixture::SetUp();
        script::BindList list;
        TOOLKIT_EXPORT(UIWidget);
        TOOLKIT_EXPORT(UIScrollView);
        TOOLKIT_EXPORT(UIDragScrollView);
        TOOLKIT_EXPORT(UIGridLayout);
        TOOLKIT_EXPORT(UIWrapContent);
        TOOLKIT_EXPORT(UITextTable);
        StartScripts(list);
    }
    void TearDown() override {
        server.reset();
        UITextTable::Clear();
        ToolkitScriptFixture::TearDown();
    }
};

TEST_F(ScrollExport, ScriptsScrollLayOutAndReadTexts) {
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 300, 200});
    panel->SetClipSoftness({0, 0});
    auto view = panelGo->AddComponent<UIScrollView>();
    view->movement = UIScrollView::Movement::Vertical;
    for (int i = 0; i < 10; ++i) Add("row" + std::to_string(i), 0, 75 - 50.0f * i, 300, 50, 1);
    Step();
    Bind("view", view);
    EXPECT_EQ(Run("view.scrollY = 0.5 local a = view:GetDragAmount() return a.y"), "0.5");
    // Ten rows of 50 make 500 of content in a view 200 high, which leaves 300 to scroll. Half of
    // that moves the panel up by 150.
    EXPECT_NEAR(panelGo->GetTransform()->GetLocalPosition().y, 150, 1e-3);
    // Write-only: reading gives an error, not a value.
    EXPECT_NE(Run("return view.scrollY").find("error"), std::string::npos);
    EXPECT_EQ(Run("stops = 0 view.onStoppedMoving = function() stops = stops + 1 end "
                  "view:ResetPosition() return tostring(view.shouldMoveVertically)"),
              "true");
    // The reset undoes the scroll of 150 and brings the panel back to its start.
    EXPECT_NEAR(panelGo->GetTransform()->GetLocalPosition().y, 0, 1e-3);

    auto gridGo = UIKit::AddChild(panelGo.get());
    auto grid = gridGo->AddComponent<UIGridLayout>();
    for (const char* n : {"b", "a"}) Add(n, 0, 0, 10, 10, 1, gridGo.get());
    Bind("grid", grid);
    EXPECT_EQ(Run("grid.sorting = 1 grid.cellWidth = 40 grid:Reposition() return #grid:GetChildList()"), "2");
    // The children were added as b, then a. Sorting puts a in the first cell at 0 and b in the
    // second, one cellWidth along at 40.
    EXPECT_EQ(gridGo->GetTransform()->Find("b")->GetLocalPosition().x, 40);

    // The doubled backslash leaves \n for Lua to turn into a line break, so the sheet has a header
    // row and one text row. The key yes under French gives Oui.
    EXPECT_EQ(Run("UITextTable.LoadSheet('KEY,English,French\\nyes,Yes,Oui\\n') UITextTable.language = 'French' "
                  "return UITextTable.Get('yes') .. UITextTable.language"),
              "OuiFrench");
}
