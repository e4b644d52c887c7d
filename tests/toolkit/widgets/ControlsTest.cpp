// Buttons, toggles with groups, inputs and the value bars, driven by
// injected input through the UI camera.

#include <gmock/gmock.h>

#include "engine/LocalStore.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/widgets/UIButton.h"
#include "toolkit/widgets/UIInput.h"
#include "toolkit/widgets/UIScrollBar.h"
#include "toolkit/widgets/UISlider.h"
#include "toolkit/widgets/UISprite.h"
#include "toolkit/widgets/UIToggle.h"

using engine::Input;
using engine::Key;
using engine::Ref;
using support::ToolkitFixture;
using namespace toolkit;

// Operates buttons, toggles, a text field and two value bars with injected mouse, key and text
// input, then checks their state and the callbacks they raised. Injected input takes effect in the
// next Step, so expectations about it come after one. Click holds the button for a whole frame,
// giving press and release a frame each. Direct setters such as SetValue are checked at once,
// without a Step.
class Controls : public ToolkitFixture {
protected:
    void Click(float x, float y) {
        MouseTo(x, y);
        Input::InjectMouseButton(0, true);
        Step();
        Input::InjectMouseButton(0, false);
        Step();
    }
};

TEST_F(Controls, ButtonRunsItsClickOnceAndTintsByState) {
    auto w = Add("btn", 0, 0, 100, 40, 1);
    auto b = w->GetGameObject()->AddComponent<UIButton>();
    int clicks = 0;
    b->onClick.Add([&] {
        ++clicks;
        EXPECT_EQ(UIButton::current, b.get());
    });
    MouseTo(0, 0);
    Step();
    EXPECT_EQ(w->color(), b->hover);
    Input::InjectMouseButton(0, true);
    Step();
    // The callback has not been checked yet because a click is complete only with the release
    // below.
    EXPECT_EQ(b->state(), UIButtonColor::State::Pressed);
    EXPECT_EQ(w->color(), b->pressed);
    Input::InjectMouseButton(0, false);
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->state(), UIButtonColor::State::Hover);
    b->SetIsEnabled(false);
    // A disabled button neither runs its callbacks nor takes the hover or pressed tint, though the
    // pointer is on it.
    Click(0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w->color(), b->disabledColor);
}

TEST_F(Controls, TogglesInAGroupLeaveOneOn) {
    Ref<UIToggle> t[3];
    for (int i = 0; i < 3; ++i) {
        // Centres at -200, 0 and 200 with a width of 100 keep the toggles apart, so a click at 0
        // hits t1 alone.
        t[i] = Add("t" + std::to_string(i), i * 200.0f - 200, 0, 100, 40, 1)->GetGameObject()->AddComponent<UIToggle>();
        t[i]->group = 7;
    }
    t[0]->startsActive = true;
    int changes = 0;
    // Counts t1 only: its change to on is the single one expected, and t0 being switched off by
    // the group is not counted here.
    t[1]->onChange.Add([&] { ++changes; });
    Step();
    EXPECT_EQ(UIToggle::GetActiveToggle(7), t[0].get());
    Click(0, 0);  // t1
    EXPECT_TRUE(t[1]->value());
    EXPECT_FALSE(t[0]->value());
    EXPECT_EQ(changes, 1);
    // Clicking the one that is on: the group may not be empty, it stays on.
    Click(0, 0);
    EXPECT_TRUE(t[1]->value());
    // Setting this on the toggle being clicked is enough; the other two keep their default.
    t[1]->optionCanBeNone = true;
    Click(0, 0);
    EXPECT_FALSE(t[1]->value());
    EXPECT_EQ(UIToggle::GetActiveToggle(7), nullptr);
}

TEST_F(Controls, InputTakesTypedTextSubmitsAndKeepsItsValue) {
    auto w = Add("field", 0, 0, 200, 40, 1);
    auto in = w->GetGameObject()->AddComponent<UIInput>();
    in->characterLimit = 5;
    in->savedAs = "name";
    int changes = 0, submits = 0;
    in->onChange.Add([&] { ++changes; });
    in->onSubmit.Add([&] { ++submits; });
    // Not selected: typing and Return do nothing.
    Input::InjectInputString("zz");
    Input::InjectKeyPress(Key::Return);
    Step();
    EXPECT_EQ(in->value(), "");
    EXPECT_EQ(submits, 0);
    Click(0, 0);
    EXPECT_TRUE(in->isSelected());
    Input::InjectInputString("h\xC3\xA4llo!");  // six characters, limit five
    Step();
    // The limit counts characters, not bytes: the five kept ones take six bytes in UTF-8, and the
    // "!" is dropped.
    EXPECT_EQ(in->value(), "h\xC3\xA4llo");
    EXPECT_EQ(in->cursorPosition(), 5);
    Input::InjectKeyPress(Key::Backspace);
    Step();
    EXPECT_EQ(in->value(), "h\xC3\xA4ll");
    Input::InjectKeyPress(Key::Return);
    Step();
    EXPECT_EQ(submits, 1);
    // The typed string is one change however many characters it brings, and the Backspace is the
    // second. The submit adds none.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(engine::LocalStore::GetString("name"), "h\xC3\xA4ll");
    // A character outside the basic plane (two UTF-16 units) goes whole.
    in->characterLimit = 0;
    in->SetValue("a");
    in->SetCursorPosition(1);
    Input::InjectInputString("\xF0\x9F\x98\x80");
    Step();
    EXPECT_EQ(in->value(), "a\xF0\x9F\x98\x80");
    // One Backspace must remove both units of the pair; taking one would leave half a character
    // behind.
    Input::InjectKeyPress(Key::Backspace);
    Step();
    EXPECT_EQ(in->value(), "a");
}

TEST_F(Controls, SliderAndScrollBarFollowThePointer) {
    auto bg = Add<UISprite>("bar", 0, 0, 400, 20, 1);
    auto fg = Add<UISprite>("fill", 0, 0, 400, 20, 2);
    // The fill lies over the whole bar at a greater depth. With its hit box off, presses go
    // through to the bar that carries the slider.
    fg->GetGameObject()->GetComponent<UIHitBox>()->SetEnabled(false);
    auto slider = bg->GetGameObject()->AddComponent<UISlider>();
    slider->backgroundWidget = bg;
    slider->foregroundWidget = fg;
    struct Case {
        float x, value;
        int width;
    } cases[] = {{-100, 0.25f, 100}, {100, 0.75f, 300}, {199, 0.9975f, 399}};
    // The bar runs from -200 to 200, so x = -100 is 100 / 400 = 0.25 and the fill is 100 wide; x =
    // 199 gives 399 / 400 = 0.9975.
    for (const Case& c : cases) {
        Click(c.x, 0);
        EXPECT_NEAR(slider->value(), c.value, 1e-4) << c.x;
        EXPECT_EQ(fg->width(), c.width) << c.x;
    }
    slider->numberOfSteps = 5;
    // No value is set after the step count changes: reading is enough to get the snapped one.
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);  // 0.9975 snaps to the last step

    auto sbg = Add<UISprite>("sbar", 0, 100, 400, 20, 1);
    auto handle = Add<UISprite>("handle", 0, 100, 10, 20, 2);
    auto sb = sbg->GetGameObject()->AddComponent<UIScrollBar>();
    sb->backgroundWidget = sbg;
    sb->foregroundWidget = handle;
    sb->SetBarSize(0.25f);
    // The handle is a quarter of 400, so 100 wide. At value 1 its right edge meets the bar's at
    // 200, which puts its centre at 150.
    sb->SetValue(1);
    EXPECT_EQ(handle->width(), 100);
    EXPECT_EQ(handle->GetTransform()->GetLocalPosition().x, 150.0f);
}
