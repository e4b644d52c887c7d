// The debug overlay: the pointer block (object under the pointer, last
// event, keys held) behind its toggle, logged lines with their bound, what
// reaches the engine log, and the script exports of the view helpers.

#include <gmock/gmock.h>

#include "toolkit/ToolkitScriptFixture.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UIColorChooser.h"
#include "toolkit/widgets/UIDebugOverlay.h"
#include "toolkit/widgets/UITexture.h"

using engine::Input;
using engine::KeyCode;
using engine::Ref;
using support::ToolkitFixture;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace toolkit;

// Feeds the debug overlay pointer input, held keys and logged lines, and compares its text with
// the label, the engine log and what scripts see. The toggle, the lines and the current instance
// are static and would carry over from one test to the next, which is why the fixtures reset them
// around the tests. Text is built during a frame, so a Step comes between a change and the check
// of overlay text. A second fixture exports the toolkit types and drives them from Lua.
class Overlay : public ToolkitFixture {
protected:
    void SetUp() override {
        // The base goes first because it makes the root that the label is added to.
        ToolkitFixture::SetUp();
        UIDebugOverlay::Clear();
        label = UIKit::AddWidget<UILabel>(root.get());
        overlay = label->GetGameObject()->AddComponent<UIDebugOverlay>();
        // Gives the pointer a named object at the origin; the other test positions, such as (400,
        // 300), miss it.
        Add("button", 0, 0, 100, 40, 1);
        Step();
    }
    void TearDown() override {
        // Reset before the base takes the scene down, so that the toggle is already off by then.
        UIDebugOverlay::SetDebugRaycast(false);
        UIDebugOverlay::Clear();
        ToolkitFixture::TearDown();
    }
    Ref<UILabel> label;
    Ref<UIDebugOverlay> overlay;
};

TEST_F(Overlay, ShowsThePointerBlockWhileToggledOn) {
    MouseTo(0, 0);
    Step();
    EXPECT_EQ(overlay->text(), "");  // off: nothing recorded
    // The camera's notify hook is set only while the toggle is on, so an idle overlay costs the
    // camera no call. The end of this test checks that it is removed again.
    EXPECT_EQ(UICamera::onNotify, nullptr);

    UIDebugOverlay::SetDebugRaycast(true);
    Input::InjectMouseButton(0, true);
    Input::InjectKeyDown(KeyCode::LeftShift);
    Input::InjectKeyDown(KeyCode::A);
    Step();
    // Keys come in a fixed order and not as they were pressed: LeftShift was injected before A but
    // is listed after it. The object is given by its full path from the root.
    EXPECT_EQ(
        overlay->text(),
        "Object: UI Root/Panel/button\nEvent: OnPress(true) on UI Root/Panel/button\nKeys: A LeftShift Mouse0");  // the
                                                                                                                  // held
                                                                                                                  // button
                                                                                                                  // is
                                                                                                                  // a
                                                                                                                  // key
                                                                                                                  // too
    EXPECT_EQ(label->text(), overlay->text());
    Input::InjectMouseButton(0, false);
    Input::InjectKeyUp(KeyCode::A);
    Input::InjectKeyUp(KeyCode::LeftShift);
    // Releasing over the button completes a click, which becomes the last event.
    Step();
    MouseTo(400, 300);  // off the button: nothing under the pointer, hovers not shown
    Step();
    // Leaving the button changes the object line but not the event line, which keeps the OnClick
    // of the frame before.
    EXPECT_EQ(overlay->text(), "Object: none\nEvent: OnClick on UI Root/Panel/button\nKeys: none");
    // Each new block reached the log once, on one line.
    EXPECT_EQ(log.Count("[UI debug] Object: UI Root/Panel/button Event: OnPress(true) on UI Root/Panel/button Keys: A "
                        "LeftShift Mouse0"),
              1);
    EXPECT_EQ(log.Count("[UI debug] Object: none Event: OnClick"), 1);

    UIDebugOverlay::SetDebugRaycast(false);
    Step();
    EXPECT_EQ(overlay->text(), "");
    EXPECT_EQ(UICamera::onNotify, nullptr);
}

TEST_F(Overlay, KeepsTheNewestLinesAndLogsEach) {
    for (int i = 0; i < 20; ++i) UIDebugOverlay::Log("line " + std::to_string(i));
    Step();
    ASSERT_EQ(UIDebugOverlay::lines().size(), UIDebugOverlay::kMaxLines);
    // Of 20 lines the first four, 0 to 3, have been pushed out, which makes the bound 16.
    EXPECT_EQ(UIDebugOverlay::lines().front(), "line 4");
    EXPECT_THAT(overlay->text(), HasSubstr("line 4\nline 5"));
    EXPECT_THAT(overlay->text(), Not(HasSubstr("line 3\n")));
    // The bound applies to the overlay only: the dropped lines reached the engine log too.
    EXPECT_EQ(log.Count("[UI] line "), 20);
    // The pointer block goes above the lines; the newest overlay shows them.
    UIDebugOverlay::SetDebugRaycast(true);
    auto second = UIKit::AddWidget<UILabel>(root.get());
    // The overlay created last becomes the instance and shows the lines that were logged before it
    // existed.
    auto other = second->GetGameObject()->AddComponent<UIDebugOverlay>();
    Step();
    EXPECT_EQ(UIDebugOverlay::instance(), other.get());
    // With nothing held the pointer block ends in "Keys: none", and the oldest kept line follows
    // directly.
    EXPECT_THAT(other->text(), HasSubstr("Keys: none\nline 4\n"));
    UIDebugOverlay::Clear();
    UIDebugOverlay::SetDebugRaycast(false);
    Step();
    EXPECT_EQ(other->text(), "");
}

// Runs Lua against exported toolkit types. The exports are gathered before StartScripts receives
// the list, and objects made later in a test are handed over by Bind under the name that the
// script uses.
class ViewExport : public support::ToolkitScriptFixture {
protected:
    void SetUp() override {
        ToolkitScriptFixture::SetUp();
        script::BindList list;
        TOOLKIT_EXPORT(UIWidget);
        TOOLKIT_EXPORT(UIScrollView);
        TOOLKIT_EXPORT(UICenterOnChild);
        TOOLKIT_EXPORT(UICameraPan);
        TOOLKIT_EXPORT(UIColorChooser);
        TOOLKIT_EXPORT(UIDebugOverlay);
        StartScripts(list);
    }
    void TearDown() override {
        // The script server goes first, while the objects and callbacks that scripts have touched
        // still exist.
        server.reset();
        UIDebugOverlay::SetDebugRaycast(false);
        UIDebugOverlay::Clear();
        ToolkitScriptFixture::TearDown();
    }
};

TEST_F(ViewExport, ScriptsPickColoursLogAndSetPivots) {
    auto tex = Add<UITexture>("colours", 0, 0, 256, 256, 1);
    auto chooser = tex->GetGameObject()->AddComponent<UIColorChooser>();
    auto view = panelGo->AddComponent<UIScrollView>();
    Step();
    Bind("chooser", chooser);
    Bind("view", view);
    // The counter is a Lua global, so it survives into the next Run, where the second pick brings
    // it to 2. Cyan has hue 0.5 at full strength and therefore marks the middle of the square.
    EXPECT_EQ(Run("picked = 0 chooser:AddChange(function() picked = picked + 1 end) "
                  "chooser.value = Color(0, 1, 1, 1) "
                  "return string.format('%.2f %.2f %d', chooser.selection.x, chooser.selection.y, picked)"),
              "0.50 0.50 1");
    // x = 0.25 is the hue; y = 0.75 lies in the upper half, so saturation is 2 * (1 - 0.75) = 0.5
    // at full value, giving (0.75, 1, 0.5).
    EXPECT_EQ(Run("chooser:Select(Vector2(0.25, 0.75)) local c = chooser.value "
                  "return string.format('%.2f %.2f %.2f %d', c.r, c.g, c.b, picked)"),
              "0.75 1.00 0.50 2");
    // Lua counts from one, so lines[1] is the oldest line kept.
    EXPECT_EQ(Run("UIDebugOverlay.Log('from lua') UIDebugOverlay.debugRaycast = true "
                  "return UIDebugOverlay.lines[1] .. ' ' .. tostring(UIDebugOverlay.debugRaycast)"),
              "from lua true");
    EXPECT_TRUE(UIDebugOverlay::debugRaycast());
    // The enum crosses into scripts as a plain number, and 4 must come out as Center on the C++
    // side.
    EXPECT_EQ(Run("view.contentPivot = 4 return view.contentPivot"), "4");
    EXPECT_EQ(view->contentPivot, UIWidget::Pivot::Center);
}
