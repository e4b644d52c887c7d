// Script exports of the controls: buttons, toggles, inputs and the bars.

#include "script/Class.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIInput.h"
#include "toolkit/UIScrollBar.h"
#include "toolkit/UISlider.h"
#include "toolkit/UIToggle.h"

using namespace toolkit;

// Fields are bound straight to the members, so a script write just stores the value, while
// defaultColor goes through SetDefaultColor. The property state has a getter and no setter, and
// IsPressedNow can be read but not written.
void RegisterUIButtonColor(lua_State* L) {
    script::Class<UIButtonColor>(L, "UIButtonColor")
        .Base<engine::Behaviour>()
        .Field("btnKey", &UIButtonColor::btnKey)
        .Field("eventID", &UIButtonColor::eventID)
        .Field("IsPressCount", &UIButtonColor::IsPressCount)
        .ReadOnlyField("IsPressedNow", &UIButtonColor::IsPressedNow)
        .Field("eventView", &UIButtonColor::eventView)
        .Field("hover", &UIButtonColor::hover)
        .Field("pressed", &UIButtonColor::pressed)
        .Property("state", &UIButtonColor::state)
        .Property(
            "defaultColor", [](UIButtonColor& b) { return b.defaultColor(); }, &UIButtonColor::SetDefaultColor);
}

// Inherits the colour members from UIButtonColor's export. Setting isEnabled runs SetIsEnabled
// instead of storing a flag. AddClick adds a handler to onClick, and no matching removal is
// exported, so a script that calls it again on the same button adds another one. The static
// current is wrapped in a Ref, so scripts never hold the raw pointer.
void RegisterUIButton(lua_State* L) {
    script::Class<UIButton>(L, "UIButton")
        .Base<UIButtonColor>()
        .Field("normalSprite", &UIButton::normalSprite)
        .Field("hoverSprite", &UIButton::hoverSprite)
        .Field("pressedSprite", &UIButton::pressedSprite)
        .Property(
            "isEnabled", [](const UIButton& b) { return b.isEnabled(); }, &UIButton::SetIsEnabled)
        .Method("AddClick", [](UIButton& b, std::function<void()> fn) { b.onClick.Add(std::move(fn)); })
        .StaticProperty("current", [] { return engine::Ref<UIButton>(UIButton::current); });
}

// Assigning value calls SetValue with the new state alone, leaving its other parameters, if it has
// any, at their defaults. GetActiveToggle takes the group number and belongs to the type, so a
// script needs no toggle at hand to ask which one is active.
void RegisterUIToggle(lua_State* L) {
    script::Class<UIToggle>(L, "UIToggle")
        .Base<engine::Behaviour>()
        .Field("group", &UIToggle::group)
        .Field("optionCanBeNone", &UIToggle::optionCanBeNone)
        .Field("startsActive", &UIToggle::startsActive)
        .Field("targetKey", &UIToggle::targetKey)
        .Field("eventID", &UIToggle::eventID)
        .Property("value", &UIToggle::value, [](UIToggle& t, bool v) { t.SetValue(v); })
        .Method("AddChange", [](UIToggle& t, std::function<void()> fn) { t.onChange.Add(std::move(fn)); })
        .StaticMethod("GetActiveToggle",
                      [](int group) { return engine::Ref<UIToggle>(UIToggle::GetActiveToggle(group)); });
}

// The setter of value takes an optional string so that a script may assign nil: value = nil ends
// up as SetValue("") and clears the text instead of raising a type error. Writing characterLimit
// or savedAs only stores the setting.
void RegisterUIInput(lua_State* L) {
    script::Class<UIInput>(L, "UIInput")
        .Base<engine::Behaviour>()
        .Property("value", &UIInput::value,
                  [](UIInput& i, std::optional<std::string> v) { i.SetValue(v.value_or("")); })
        .Property("isSelected", &UIInput::isSelected, &UIInput::SetIsSelected)
        .Field("selectAllTextOnFocus", &UIInput::selectAllTextOnFocus)
        .Field("characterLimit", &UIInput::characterLimit)
        .Field("savedAs", &UIInput::savedAs)
        .Property("cursorPosition", &UIInput::cursorPosition, &UIInput::SetCursorPosition)
        .Property("selectedText", &UIInput::selectedText)
        .Method("Submit", &UIInput::Submit)
        .Method("SaveValue", &UIInput::SaveValue)
        .Method("AddSubmit", [](UIInput& i, std::function<void()> fn) { i.onSubmit.Add(std::move(fn)); })
        .Method("AddChange", [](UIInput& i, std::function<void()> fn) { i.onChange.Add(std::move(fn)); });
}

// This export is also the base of UISlider and UIScrollBar, so a change here reaches scripts that
// use either. ForceUpdate is a separate call because writing numberOfSteps or fillDirection runs
// no code of the bar.
void RegisterUIProgressBar(lua_State* L) {
    script::Class<UIProgressBar>(L, "UIProgressBar")
        .Base<engine::Behaviour>()
        .Property("value", &UIProgressBar::value, &UIProgressBar::SetValue)
        .Field("numberOfSteps", &UIProgressBar::numberOfSteps)
        .Field("fillDirection", &UIProgressBar::fillDirection)
        .Method("ForceUpdate", [](UIProgressBar& p) { p.ForceUpdate(); })
        .Method("AddChange", [](UIProgressBar& p, std::function<void()> fn) { p.onChange.Add(std::move(fn)); });
}

// Adds no members; the export exists so that scripts can name the type.
void RegisterUISlider(lua_State* L) { script::Class<UISlider>(L, "UISlider").Base<UIProgressBar>(); }

// Only barSize is added, written through SetBarSize; value and AddChange come from the base.
void RegisterUIScrollBar(lua_State* L) {
    script::Class<UIScrollBar>(L, "UIScrollBar")
        .Base<UIProgressBar>()
        .Property("barSize", &UIScrollBar::barSize, &UIScrollBar::SetBarSize);
}
