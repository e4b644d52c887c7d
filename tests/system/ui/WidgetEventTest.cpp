// The script gate and the events of buttons, toggles and inputs, driven by
// injected mouse input through the UI camera; the value-binding table.

#include "UIFixture.h"
#include "system/ui/TargetValue.h"
#include "toolkit/input/UIHitBox.h"
#include "toolkit/layout/UIGridLayout.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIInput.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UIToggle.h"

using engine::Input;
using uitest::UIFixture;

namespace {

// Each test gets a fresh panel "ui_view" under Container_Main; Widget() puts a component on it and
// Click() sends a full press and release through it. Lua text handed to BuildWith supplies
// biz_open_sys.OpenClick, the gate, and the results come back through Events(), Lua globals and
// C++ callbacks.
class WidgetEvents : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        panelGo = toolkit::UIKit::AddChild(Container("Container_Main")->GetGameObject());
        panelGo->SetName("ui_view");
        panelGo->AddComponent<toolkit::UIPanel>();
    }
    // Nothing moves the new widget off the panel's origin, so widgets made in turn lie on top of
    // each other. A test that clicks several must destroy the last one before it clicks the next.
    template <typename T>
    engine::Ref<T> Widget(const char* name) {
        auto w = toolkit::UIKit::AddWidget<toolkit::UIWidget>(panelGo.get(), 1);
        w->GetGameObject()->SetName(name);
        w->SetDimensions(100, 40);
        w->GetGameObject()->template AddComponent<toolkit::UIHitBox>();
        return w->GetGameObject()->template AddComponent<T>();
    }
    // {640, 360} is the middle of a 1280x720 screen, where Widget() leaves its objects. Press and
    // release get a frame each, so the press is handled before the button comes up.
    void Click() {
        Input::InjectMousePosition({640, 360, 0});
        Input::InjectMouseButton(0, true);
        Frame();
        Input::InjectMouseButton(0, false);
        Frame();
        Frame();
    }
    engine::Ref<engine::GameObject> panelGo;
};

TEST_F(WidgetEvents, OnlyABooleanFalseFromTheGateVetoesAClick) {
    struct Case {
        // Lua source, pasted after "return": 'no' is a string there and error('x') raises inside
        // the gate. Nil, a number, a string and a raised error let the click through just as true
        // does.
        const char* answer;
        bool goesOn;
    } cases[] = {{"false", false}, {"true", true}, {"nil", true}, {"1", true}, {"'no'", true}, {"error('x')", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The path is stored before the answer is evaluated, so `gated` is set even in the case
        // that raises. It starts below the UI root, without the root's own name.
        BuildWith(std::string("biz_open_sys = {OpenClick = function(path) gated = path; return ") + c.answer + " end}");
        auto b = Widget<toolkit::UIButton>("ui_btn");
        b->eventID = "BTN";
        b->btnKey = "buy";
        int clicks = 0;
        b->onClick.Add([&] { ++clicks; });
        Click();
        EXPECT_EQ(GlobalText("gated"), "Container_Main/ui_view/ui_btn");
        EXPECT_EQ(clicks, c.goesOn ? 1 : 0);
        // For a widget's event the view field holds the widget's own name, the same as the
        // target's: "BTN|buy|ui_btn|ui_btn".
        EXPECT_EQ(Events(), c.goesOn ? "BTN|buy|ui_btn|ui_btn" : "");
        // The next turn adds another "ui_btn" at the same spot; with this one still there, two
        // buttons would compete for the click.
        engine::GameObject::DestroyImmediate(b->GetGameObject());
    }
}

TEST_F(WidgetEvents, EmptyIdNoGateAndPressCountRaisesTwoEvents) {
    // The gate reads the global `allow` at each call, so Run("allow = false") changes its answer
    // later without building a new state.
    BuildWith("asked = 0; biz_open_sys = {OpenClick = function() asked = asked + 1; return allow end}; allow = true");
    auto plain = Widget<toolkit::UIButton>("ui_plain");
    int clicks = 0;
    plain->onClick.Add([&] { ++clicks; });
    Click();
    // With no eventID the click still reaches onClick, but the gate is not asked and no event is
    // raised.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Global("asked"), 0);
    EXPECT_EQ(Events(), "");
    engine::GameObject::DestroyImmediate(plain->GetGameObject());

    auto pc = Widget<toolkit::UIButton>("ui_pc");
    pc->eventID = "PC";
    pc->btnKey = "k";
    pc->IsPressCount = true;
    Click();
    // IsPressCount makes one click ask the gate twice. It raises two events with the same id, the
    // first with "presscount" put before btnKey: "k" gives "presscountk", then "k".
    EXPECT_EQ(Global("asked"), 2);
    EXPECT_EQ(Events(), "PC|presscountk|ui_pc|ui_pc; PC|k|ui_pc|ui_pc");
    // A vetoed press changes no state and leaves no press flag.
    Run("allow = false");
    // Spelled out instead of calling Click(), because the pressed state has to be checked between
    // the press and the release.
    Input::InjectMousePosition({640, 360, 0});
    Input::InjectMouseButton(0, true);
    Frame();
    EXPECT_FALSE(pc->IsPressedNow);
    EXPECT_NE(pc->state(), toolkit::UIButtonColor::State::Pressed);
    Input::InjectMouseButton(0, false);
    Frame();
    Frame();
    EXPECT_EQ(Events(), "");
    // While the UI camera is switched off nothing is delivered at all.
    Run("allow = true");
    toolkit::UICamera::ToggleNotify(false);
    Click();
    EXPECT_EQ(Events(), "");
}

TEST_F(WidgetEvents, ADisabledButtonAsksNoGateAndRaisesNothing) {
    BuildWith("asked = 0; biz_open_sys = {OpenClick = function() asked = asked + 1; return true end}");
    auto b = Widget<toolkit::UIButton>("ui_off");
    b->eventID = "OFF";
    int clicks = 0;
    b->onClick.Add([&] { ++clicks; });
    for (const char* how : {"isEnabled false", "component disabled"}) {
        SCOPED_TRACE(how);
        // The first letter picks the way of disabling: the button's own isEnabled flag or the
        // component's enabled switch. Both are turned back on at the end of the turn, so each is
        // tested alone.
        if (how[0] == 'i')
            b->SetIsEnabled(false);
        else
            b->SetEnabled(false);
        Click();
        EXPECT_EQ(Global("asked"), 0);
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(Events(), "");
        b->SetIsEnabled(true);
        b->SetEnabled(true);
    }
    // The same button, enabled again, asks once and clicks once. This shows that the zeros above
    // come from disabling it and not from a click that missed.
    Click();
    EXPECT_EQ(Global("asked"), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Events(), "OFF||ui_off|ui_off");
}

TEST_F(WidgetEvents, ToggleAsksTheGateOnlyTurningOnAndInputRaisesAfterTheToolkit) {
    BuildWith("biz_open_sys = {OpenClick = function() return allow end}; allow = false");
    auto t = Widget<toolkit::UIToggle>("ui_tg");
    t->eventID = "TG";
    t->targetKey = "opt";
    Frame();
    Click();
    EXPECT_FALSE(t->value());
    EXPECT_EQ(Events(), "");
    Run("allow = true");
    Click();
    EXPECT_TRUE(t->value());
    Click();  // off: no gate asked
    Run("allow = false");
    EXPECT_FALSE(t->value());
    // One event for turning on and one for turning off, with equal id and key; the record does not
    // tell the two apart. The vetoed first click added none.
    EXPECT_EQ(Events(), "TG|opt|ui_tg|ui_tg; TG|opt|ui_tg|ui_tg");
    // Through the value binding, exactly as a click.
    TargetValue::setValue(t.get(), "UIToggle", "value", script::Value(true));
    // `allow` is false by now, so the binding's attempt to turn the toggle on is vetoed and the
    // value stays false.
    EXPECT_FALSE(t->value());

    auto in = Widget<toolkit::UIInput>("ui_in");
    in->changeEventID = "CHG";
    in->submitEventID = "SUB";
    in->SetValue("abc");
    in->Submit();  // not selected: nothing
    Frame();
    // SetValue raises the change event with the new text as its key, hence "abc" in the second
    // field; no "SUB" follows it.
    EXPECT_EQ(Events(), "CHG|abc|ui_in|ui_in");
}

TEST_F(WidgetEvents, ValueBindingTable) {
    BuildWith();
    auto label = Widget<toolkit::UILabel>("ui_lbl");
    auto sprite = toolkit::UIKit::AddWidget<toolkit::UISprite>(panelGo.get(), 2);
    // Names are matched with their case, so "Text" is unknown although "text" works. An unknown
    // type or property is logged and does not throw, while a known property given an unfit value
    // throws: 120.5 for a width, 1 for a boolean, nothing for a number. The two log lines differ:
    // "value:3" for the type, "valuex" for the property.
    struct Case {
        engine::Component* obj;
        const char* type;
        const char* prop;
        script::Value value;
        const char* logged;  // null: nothing logged
        bool throws;
    } cases[] = {
        {label.get(), "UILabel", "text", script::Value("hi"), nullptr, false},
        {label.get(), "UILabel", "Text", script::Value("x"),
         "no this target value -----type:UILabel------property:Text------valuex", false},
        {label.get(), "UITable", "rows", script::Value(3),
         "no this target value -----type:UITable------property:rows------value:3", false},
        {label.get(), "UILabel", "fontSize", script::Value(30), nullptr, false},
        {sprite.get(), "UISprite", "width", script::Value(120), nullptr, false},
        {sprite.get(), "UISprite", "width", script::Value(120.5), nullptr, true},
        {sprite.get(), "UISprite", "alpha", script::Value("0.5"), nullptr, false},
        {sprite.get(), "UISprite", "enabled", script::Value(1), nullptr, true},
        {label.get(), "UILabel", "spacingX", script::Value(), nullptr, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.prop);
        // Without this, a line logged by an earlier row could satisfy the check of a later one.
        log.Clear();
        if (c.throws) {
            EXPECT_ANY_THROW(TargetValue::setValue(c.obj, c.type, c.prop, c.value));
        } else {
            EXPECT_NO_THROW(TargetValue::setValue(c.obj, c.type, c.prop, c.value));
        }
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
    // The refused rows changed nothing: the text is still "hi" after "Text" was tried with "x",
    // and the width is still 120 after 120.5 threw. The string "0.5" was converted to a number for
    // alpha.
    EXPECT_EQ(label->text(), "hi");
    EXPECT_EQ(label->fontSize(), 30);
    EXPECT_EQ(sprite->width(), 120);
    EXPECT_FLOAT_EQ(sprite->alpha(), 0.5f);
}

TEST_F(WidgetEvents, GridAndScrollViewRowsFoundByTheirScriptNames) {
    BuildWith();
    auto grid = Widget<toolkit::UIGridLayout>("ui_grid");
    auto scroll = grid->GetGameObject()->AddComponent<toolkit::UIScrollView>();
    // Scripts say "UIGrid" for the toolkit's UIGridLayout, while UIScrollView has the same name on
    // both sides. The parent is given as a path below the UI root.
    ASSERT_EQ(ui().getComponent("ui_grid", "Container_Main/ui_view", "UIGrid"), engine::Ref<engine::Component>(grid));
    ASSERT_EQ(ui().getComponent("ui_grid", "Container_Main/ui_view", "UIScrollView"),
              engine::Ref<engine::Component>(scroll));
    Frame();
    ui().setValue("ui_grid", "Container_Main/ui_view", "UIGrid", "repositionNow", script::Value(false));
    EXPECT_FALSE(grid->repositionPending());
    ui().setValue("ui_grid", "Container_Main/ui_view", "UIGrid", "repositionNow", script::Value(true));
    // Checked before another frame runs, while the request is still waiting to be carried out.
    EXPECT_TRUE(grid->repositionPending());
    EXPECT_ANY_THROW(TargetValue::setValue(grid.get(), "UIGrid", "repositionNow", script::Value(1)));
    // A string is accepted where a number is wanted if it reads as one: "0.5" passes, "left"
    // throws.
    EXPECT_NO_THROW(TargetValue::setValue(scroll.get(), "UIScrollView", "scrollY", script::Value("0.5")));
    EXPECT_ANY_THROW(TargetValue::setValue(scroll.get(), "UIScrollView", "scrollX", script::Value("left")));
    log.Clear();
    TargetValue::setValue(scroll.get(), "UIScrollView", "scroll", script::Value(1));
    EXPECT_TRUE(log.Contains("no this target value -----type:UIScrollView------property:scroll------value1"));
}

}  // namespace

namespace {

// Scripts that destroy the widget or its whole view from inside the gate or
// the immediate handler: the toolkit stops using what is gone and nothing
// else runs for it.
TEST_F(WidgetEvents, DestroyingTheViewInsideTheGateOrAnImmediateHandlerIsSafe) {
    for (const char* how : {"Object.DestroyImmediate", "Object.Destroy"}) {
        SCOPED_TRACE(how);
        // The gate destroys the view that holds the clicked button and then returns true, so the
        // answer itself would let the click go on.
        BuildWith(std::string("biz_open_sys = {OpenClick = function(path) ") + how +
                  "(CMonUIManager.getInstance():getGameObject('ui_view', 'Container_Main')); return true end}");
        auto b = Widget<toolkit::UIButton>("ui_btn");
        b->eventID = "BTN";
        int clicks = 0;
        b->onClick.Add([&] { ++clicks; });
        // Taken before the click, since this reference turns false once the object is destroyed,
        // which is how the test sees that it is gone.
        engine::Ref<engine::GameObject> btnGo(b->GetGameObject());
        Click();
        EXPECT_FALSE(btnGo);
        if (std::string(how) == "Object.DestroyImmediate") {
            // Gone inside the gate: no event and no click.
            EXPECT_EQ(clicks, 0);
            EXPECT_EQ(Events(), "");
        }
        // The gate took the panel with it. The next turn needs a new one under the same name, for
        // Widget() to add to and for the Lua lookup to find.
        panelGo = toolkit::UIKit::AddChild(Container("Container_Main")->GetGameObject());
        panelGo->SetName("ui_view");
        panelGo->AddComponent<toolkit::UIPanel>();
    }
}

}  // namespace
