/*
 * Exposes the choice list to Lua, including its items, value and change callbacks.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIChoiceList.h"

using namespace toolkit;

void RegisterUIChoiceList(lua_State* L) {
    // Assigning value drops the result of SetValue, so a script that assigns an item not in the
    // list gets no error and the old value stays. During an AddChange callback, current gives the
    // list that changed.
    script::Class<UIChoiceList>(L, "UIChoiceList")
        .Base<engine::Behaviour>()
        .Field("items", &UIChoiceList::items)
        .Field("itemHeight", &UIChoiceList::itemHeight)
        .Field("fontSize", &UIChoiceList::fontSize)
        .Property("value", &UIChoiceList::value, [](UIChoiceList& l, const std::string& v) { l.SetValue(v); })
        .Property("isOpen", &UIChoiceList::isOpen)
        .Method("AddItem", &UIChoiceList::AddItem)
        .Method("Clear", &UIChoiceList::Clear)
        .Method("Show", &UIChoiceList::Show)
        .Method("Close", &UIChoiceList::Close)
        .Method("AddChange", [](UIChoiceList& l, std::function<void()> fn) { l.onChange.Add(std::move(fn)); })
        .StaticProperty("current", [] { return engine::Ref<UIChoiceList>(UIChoiceList::current); });
}
