/*
 * Gives Lua scripts the list's settings, its fill callback and its layout, row and scroll-limit
 * methods. A script normally sets the fields and onInitializeItem, then calls ReStart to lay the
 * rows out from the beginning; RefreshChildData is the lighter call that refills items without
 * moving them.
 */
#include "script/Class.h"
#include "system/ui/widgets/UIWrapContent.h"

// The toolkit keeps RegisterUIWrapContent for its stock list.
void RegisterGameUIWrapContent(lua_State* L) {
    using W = UIWrapContent;
    // The base named here is the engine's switchable component, not the toolkit's list, so members
    // inherited from that list, such as itemSize, are bound one by one. Writing a field lays
    // nothing out: new bounds or sizes show once a layout method runs or the clip moves. The
    // callback can be set but not read back, and StartWrap is not bound, so scripts start over
    // through ReStart.
    script::Class<W>(L, "UIWrapContent")
        .Base<engine::SwitchableComponent>()
        .Field("itemSize", &W::itemSize)
        .Field("cullContent", &W::cullContent)
        .Field("minIndex", &W::minIndex)
        .Field("maxIndex", &W::maxIndex)
        .Field("hideInactive", &W::hideInactive)
        .Field("wrapInCircle", &W::wrapInCircle)
        .WriteOnlyProperty("onInitializeItem", [](W& w, W::OnInitializeItem fn) { w.onInitializeItem = std::move(fn); })
        .Method("ReStart", &W::ReStart)
        .Method("SortBasedOnScrollMovement", [](W& w) { w.SortBasedOnScrollMovement(); })
        .Method("SortAlphabetically", [](W& w) { w.SortAlphabetically(); })
        .Method("ResetChildPositions", [](W& w) { w.ResetChildPositions(); })
        .Method("RefreshChildData", &W::RefreshChildData)
        .Method("WrapContent", [](W& w) { w.WrapContent(); })
        .Method("adjustWrapPos", &W::adjustWrapPos)
        .Method("getRealIndex", &W::getRealIndex)
        .Method("getIndexWithLocalPos", &W::getIndexWithLocalPos)
        .Method("getIndexWithRealIndex", &W::getIndexWithRealIndex)
        .Method("getRealShouldPos", &W::getRealShouldPos)
        .Method("getRealIndexShouldSpringPOS", &W::getRealIndexShouldSpringPOS)
        .Method("WrapChildPosWithRealIndex", &W::WrapChildPosWithRealIndex)
        .Method("getMinSpringPos", &W::getMinSpringPos)
        .Method("getMaxSpringPos", &W::getMaxSpringPos)
        .Method("couldSpringBack", &W::couldSpringBack)
        .Method("couldSpringForward", &W::couldSpringForward)
        // Vectors cross by value, so the clamped position is also returned.
        .Method("RoundSpringLimit",
                [](W& w, engine::Vector3 pos) {
                    w.RoundSpringLimit(pos);
                    return pos;
                })
        .Method("isInBottom", &W::isInBottom)
        .Method("FindDragScrollView", &W::FindDragScrollView)
        .Method("RegisterForDragScrollView", &W::RegisterForDragScrollView)
        .Method("UnRegisterForDragScrollView", &W::UnRegisterForDragScrollView);
}
