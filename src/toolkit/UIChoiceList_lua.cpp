// Script exports of the small controls: choice list, hints, text by key and
// saved options.

#include "script/Class.h"
#include "toolkit/UIChoiceList.h"
#include "toolkit/UIHintBox.h"
#include "toolkit/UIOptionSaver.h"
#include "toolkit/UITextTable.h"

using namespace toolkit;

// The setter of value passes just the text to SetValue. isOpen has no setter, so a script opens
// and closes the list with Show and Close.
void RegisterUIChoiceList(lua_State* L) {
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

// Show, Hide and isShown are static, so scripts use the hint box without holding an instance; only
// offset belongs to one component. Show takes a position in world space.
void RegisterUIHintBox(lua_State* L) {
    script::Class<UIHintBox>(L, "UIHintBox")
        .Base<engine::Behaviour>()
        .Field("offset", &UIHintBox::offset)
        .StaticMethod("Show", [](const std::string& text, engine::Vector3 world) { UIHintBox::Show(text, world); })
        .StaticMethod("Hide", &UIHintBox::Hide)
        .StaticProperty("isShown", &UIHintBox::isShown);
}

void RegisterUIHintSource(lua_State* L) {
    script::Class<UIHintSource>(L, "UIHintSource")
        .Base<engine::Behaviour>()
        .Field("text", &UIHintSource::text)
        .Field("delay", &UIHintSource::delay);
}

// There is no base and no instance member: the text table is one shared state reached through the
// type. Assigning language calls SetLanguage, so it acts for the whole program and not for one
// label. knownLanguages has no setter.
void RegisterUITextTable(lua_State* L) {
    script::Class<UITextTable>(L, "UITextTable")
        .StaticMethod("Load", &UITextTable::Load)
        .StaticMethod("LoadSheet", [](const std::string& csv) { return UITextTable::LoadSheet(csv); })
        .StaticMethod("Get", &UITextTable::Get)
        .StaticMethod("Exists", &UITextTable::Exists)
        .StaticProperty("knownLanguages", &UITextTable::knownLanguages)
        .StaticProperty(
            "language", [] { return UITextTable::language(); },
            [](const std::string& l) { UITextTable::SetLanguage(l); });
}

// key is a property and not a plain field because a new key must also change the text shown.
void RegisterUILocalizedLabel(lua_State* L) {
    script::Class<UILocalizedLabel>(L, "UILocalizedLabel")
        .Base<engine::Behaviour>()
        .Property(
            "key", [](const UILocalizedLabel& l) { return l.key; },
            [](UILocalizedLabel& l, const std::string& k) {
                l.key = k;
                // Refresh must follow the assignment, or it would work with the old key. It runs
                // even when the same key is assigned again.
                l.Refresh();
            });
}

// Writing keyName neither saves nor restores anything, so set it before calling Save or Restore.
void RegisterUIOptionSaver(lua_State* L) {
    script::Class<UIOptionSaver>(L, "UIOptionSaver")
        .Base<engine::Behaviour>()
        .Field("keyName", &UIOptionSaver::keyName)
        .Method("Save", &UIOptionSaver::Save)
        .Method("Restore", &UIOptionSaver::Restore);
}
