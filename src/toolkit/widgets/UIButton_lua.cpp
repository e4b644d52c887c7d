/*
 * Exposes UIButton to Lua on top of the UIButtonColor binding.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIButton.h"

using namespace toolkit;

void RegisterUIButton(lua_State* L) {
    // Writing isEnabled goes to SetIsEnabled, but reading it also needs the component to be
    // active, so a script may set true and read back false.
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
