/*
 * Lets Lua show or hide the hint, ask whether one is shown and change the offset of a box.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIHintBox.h"

using namespace toolkit;

void RegisterUIHintBox(lua_State* L) {
    script::Class<UIHintBox>(L, "UIHintBox")
        .Base<engine::Behaviour>()
        .Field("offset", &UIHintBox::offset)
        .StaticMethod("Show", [](const std::string& text, engine::Vector3 world) { UIHintBox::Show(text, world); })
        .StaticMethod("Hide", &UIHintBox::Hide)
        .StaticProperty("isShown", &UIHintBox::isShown);
}
