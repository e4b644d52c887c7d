/*
 * Gives Lua the table layout's settings, its child list, the immediate Reposition and a write-only
 * trigger for a deferred one.
 */
#include "script/Class.h"
#include "toolkit/layout/UITableLayout.h"

using namespace toolkit;

void RegisterUITableLayout(lua_State* L) {
    script::Class<UITableLayout>(L, "UITableLayout")
        .Base<engine::Behaviour>()
        .Field("columns", &UITableLayout::columns)
        .Field("direction", &UITableLayout::direction)
        .Field("sorting", &UITableLayout::sorting)
        .Field("padding", &UITableLayout::padding)
        .Field("hideInactive", &UITableLayout::hideInactive)
        .Method("Reposition", &UITableLayout::Reposition)
        .WriteOnlyProperty("repositionNow",
                           [](UITableLayout& t, bool v) {
                               // Assigning true leaves the work to the next Update; assigning
                               // false does not cancel a request already pending.
                               if (v) t.SetRepositionNextFrame();
                           })
        .Method("GetChildList", &UITableLayout::GetChildList);
}
