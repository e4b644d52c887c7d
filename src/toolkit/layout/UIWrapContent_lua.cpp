/*
 * Gives Lua the wrapping list's settings, its fill callback as a write-only property, and its
 * sort, reset and wrap steps as methods.
 */
#include "script/Class.h"
#include "toolkit/layout/UIWrapContent.h"

using namespace toolkit;

void RegisterUIWrapContent(lua_State* L) {
    // Both sort methods collect the children anew, so one of them has to run after items are added
    // or removed; ResetChildPositions and WrapContent work on the list already cached.
    script::Class<UIWrapContent>(L, "UIWrapContent")
        .Base<engine::Behaviour>()
        .Field("itemSize", &UIWrapContent::itemSize)
        .Field("cullContent", &UIWrapContent::cullContent)
        .Field("minIndex", &UIWrapContent::minIndex)
        .Field("maxIndex", &UIWrapContent::maxIndex)
        .Field("hideInactive", &UIWrapContent::hideInactive)
        .WriteOnlyProperty("onInitializeItem",
                           [](UIWrapContent& w, UIWrapContent::OnInitializeItem fn) { w.onInitializeItem = fn; })
        .Method("SortBasedOnScrollMovement", [](UIWrapContent& w) { w.SortBasedOnScrollMovement(); })
        .Method("SortAlphabetically", [](UIWrapContent& w) { w.SortAlphabetically(); })
        .Method("ResetChildPositions", [](UIWrapContent& w) { w.ResetChildPositions(); })
        .Method("WrapContent", [](UIWrapContent& w) { w.WrapContent(); });
}
