/*
 * Gives Lua the value, selection state, label, settings and caret of a text field, and lets it
 * submit, save and add callbacks. Assigning nil to value empties the field. Callbacks get no
 * arguments, so a script reads the value from the field.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIInput.h"

using namespace toolkit;

void RegisterUIInput(lua_State* L) {
    script::Class<UIInput>(L, "UIInput")
        .Base<engine::SwitchableComponent>()
        .Property("value", &UIInput::value,
                  [](UIInput& i, std::optional<std::string> v) { i.SetValue(v.value_or("")); })
        .Property("isSelected", &UIInput::isSelected, &UIInput::SetIsSelected)
        .Property(
            "label", [](UIInput& i) { return i.label; },
            [](UIInput& i, engine::Ref<UILabel> l) {
                i.label = std::move(l);
                // A new label gets the text at once; otherwise it would stay stale until the next
                // change of the value.
                if (i.label) i.label->SetText(i.value());
            })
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
