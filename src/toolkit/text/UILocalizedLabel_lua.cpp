/*
 * Lets Lua scripts read and assign a localized label's key; assigning refreshes the text at once,
 * though an empty key leaves the old text.
 */
#include "script/Class.h"
#include "toolkit/text/UILocalizedLabel.h"

using namespace toolkit;

void RegisterUILocalizedLabel(lua_State* L) {
    script::Class<UILocalizedLabel>(L, "UILocalizedLabel")
        .Base<engine::Behaviour>()
        .Property(
            "key", [](const UILocalizedLabel& l) { return l.key; },
            [](UILocalizedLabel& l, const std::string& k) {
                l.key = k;
                l.Refresh();
            });
}
