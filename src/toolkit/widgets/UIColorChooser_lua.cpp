/*
 * Exposes the colour chooser to Lua, with its static colour lookups.
 */
#include <deque>
#include <vector>

#include "script/Class.h"
#include "toolkit/widgets/UIColorChooser.h"

using namespace toolkit;

void RegisterUIColorChooser(lua_State* L) {
    // Writing resolution just stores the number; the script calls Redraw to see it. Writing value
    // goes through SetValue and can raise onChange, while selection is read-only and is moved with
    // Select.
    script::Class<UIColorChooser>(L, "UIColorChooser")
        .Base<engine::Behaviour>()
        .Field("resolution", &UIColorChooser::resolution)
        .Field("selectionMarker", &UIColorChooser::selectionMarker)
        .Property("value", &UIColorChooser::value, &UIColorChooser::SetValue)
        .Property("selection", &UIColorChooser::selection)
        .Method("Select", &UIColorChooser::Select)
        .Method("Redraw", &UIColorChooser::Redraw)
        .Method("AddChange", [](UIColorChooser& c, std::function<void()> fn) { c.onChange.Add(std::move(fn)); })
        .StaticMethod("Sample", &UIColorChooser::Sample)
        .StaticMethod("FindPoint", &UIColorChooser::FindPoint)
        .StaticProperty("current", [] { return engine::Ref<UIColorChooser>(UIColorChooser::current); });
}
