/*
 * Gives Lua the scrollView reference of UIDragScrollView and its two wrap content registration
 * calls, whose bool results tell whether the set changed.
 */
#include "script/Class.h"
#include "toolkit/layout/UIDragScrollView.h"
#include "toolkit/layout/UIScrollView.h"

using namespace toolkit;

void RegisterUIDragScrollView(lua_State* L) {
    script::Class<UIDragScrollView>(L, "UIDragScrollView")
        .Base<engine::Behaviour>()
        .Field("scrollView", &UIDragScrollView::scrollView)
        .Method("RegisterWrapContent", &UIDragScrollView::RegisterWrapContent)
        .Method("UnRegisterWrapContent", &UIDragScrollView::UnRegisterWrapContent);
}
