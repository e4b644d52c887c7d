/*
 * Exposes the text table to Lua as static calls and properties. Assigning `language` goes through
 * SetLanguage, whose bool result is dropped here, so a script must read the property back to see
 * the outcome.
 */
#include "script/Class.h"
#include "toolkit/text/UITextTable.h"

using namespace toolkit;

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
