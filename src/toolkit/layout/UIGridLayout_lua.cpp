/*
 * Opens the grid's settings, Reposition and GetChildList to Lua. Reading repositionNow tells
 * whether a layout is pending; setting it to true queues one for the grid's Update instead of
 * running it at once.
 */
#include "script/Class.h"
#include "toolkit/layout/UIGridLayout.h"

using namespace toolkit;

void RegisterUIGridLayout(lua_State* L) {
    script::Class<UIGridLayout>(L, "UIGridLayout")
        .Base<engine::Behaviour>()
        .Field("arrangement", &UIGridLayout::arrangement)
        .Field("sorting", &UIGridLayout::sorting)
        .Field("cellWidth", &UIGridLayout::cellWidth)
        .Field("cellHeight", &UIGridLayout::cellHeight)
        .Field("maxPerLine", &UIGridLayout::maxPerLine)
        .Field("hideInactive", &UIGridLayout::hideInactive)
        .Property(
            "repositionNow", [](const UIGridLayout& g) { return g.repositionPending(); },
            [](UIGridLayout& g, bool v) {
                // Writing false is ignored and does not cancel a pending layout.
                if (v) g.SetRepositionNextFrame();
            })
        .Method("Reposition", &UIGridLayout::Reposition)
        .Method("GetChildList", &UIGridLayout::GetChildList);
}
