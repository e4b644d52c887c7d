/*
 * Adds the handle size to what Lua already gets from the progress bar.
 */
#include "script/Class.h"
#include "toolkit/widgets/UIScrollBar.h"

using namespace toolkit;

void RegisterUIScrollBar(lua_State* L) {
    script::Class<UIScrollBar>(L, "UIScrollBar")
        .Base<UIProgressBar>()
        .Property("barSize", &UIScrollBar::barSize, &UIScrollBar::SetBarSize);
}
