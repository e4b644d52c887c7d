/*
 * Binds the scroll view to a Lua state so that scripts can configure, query and drive it. Public
 * data members become fields, computed values become properties, and the scrollX and scrollY
 * setters and the callbacks can be assigned but not read back. Lambdas adapt what cannot be bound
 * directly, such as handing out the panel as a Ref or giving RestrictWithinBounds just its instant
 * flag. AddDragFinished and the onDragFinished property act on the same member: one extends the
 * callback, the other replaces it.
 */
#include "script/Class.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"

using namespace toolkit;

void RegisterUIScrollView(lua_State* L) {
    // The strings are the names Lua code uses, so renaming one breaks scripts even though the C++
    // still compiles.
    script::Class<UIScrollView>(L, "UIScrollView")
        .Base<engine::Behaviour>()
        .Field("movement", &UIScrollView::movement)
        .Field("dragEffect", &UIScrollView::dragEffect)
        .Field("restrictWithinPanel", &UIScrollView::restrictWithinPanel)
        .Field("disableDragIfFits", &UIScrollView::disableDragIfFits)
        .Field("smoothDragStart", &UIScrollView::smoothDragStart)
        .Field("momentumAmount", &UIScrollView::momentumAmount)
        .Field("scrollWheelFactor", &UIScrollView::scrollWheelFactor)
        .Field("customMovement", &UIScrollView::customMovement)
        .Field("horizontalScrollBar", &UIScrollView::horizontalScrollBar)
        .Field("verticalScrollBar", &UIScrollView::verticalScrollBar)
        .Field("showScrollBars", &UIScrollView::showScrollBars)
        .Field("contentPivot", &UIScrollView::contentPivot)
        .Property("panel", [](const UIScrollView& s) { return engine::Ref<UIPanel>(s.panel()); })
        .Property("isDragging", &UIScrollView::isDragging)
        .Property("currentMomentum", &UIScrollView::currentMomentum, &UIScrollView::SetCurrentMomentum)
        .Property("bounds", [](UIScrollView& s) { return s.bounds(); })
        .Property("canMoveHorizontally", &UIScrollView::canMoveHorizontally)
        .Property("canMoveVertically", &UIScrollView::canMoveVertically)
        .Property("shouldMoveHorizontally", &UIScrollView::shouldMoveHorizontally)
        .Property("shouldMoveVertically", &UIScrollView::shouldMoveVertically)
        .WriteOnlyProperty("scrollX", &UIScrollView::SetScrollX)
        .WriteOnlyProperty("scrollY", &UIScrollView::SetScrollY)
        .Method("InvalidateBounds", &UIScrollView::InvalidateBounds)
        .Method("RestrictWithinBounds", [](UIScrollView& s, bool instant) { return s.RestrictWithinBounds(instant); })
        .Method("DisableSpring", &UIScrollView::DisableSpring)
        .Method("GetDragAmount", &UIScrollView::GetDragAmount)
        .Method("SetDragAmount", &UIScrollView::SetDragAmount)
        .Method("UpdateScrollbars", &UIScrollView::UpdateScrollbars)
        .Method("ResetPosition", &UIScrollView::ResetPosition)
        .Method("MoveRelative", &UIScrollView::MoveRelative)
        .Method("MoveAbsolute", &UIScrollView::MoveAbsolute)
        .Method("Press", &UIScrollView::Press)
        .Method("Drag", &UIScrollView::Drag)
        .Method("Scroll", &UIScrollView::Scroll)
        .Method("AddDragFinished",
                [](UIScrollView& s, std::function<void()> fn) {
                    // The old callback is copied before the member is overwritten, and the new
                    // function owns that copy, so adding A and then B gives a call that runs A
                    // first and B second. A later assignment through onDragFinished drops the
                    // whole chain.
                    auto prev = s.onDragFinished;
                    s.onDragFinished = [prev, fn] {
                        // Either half can be empty, prev when nothing was set before, and calling
                        // an empty std::function throws.
                        if (prev) prev();
                        if (fn) fn();
                    };
                })
        .WriteOnlyProperty("onDragStarted", [](UIScrollView& s, std::function<void()> fn) { s.onDragStarted = fn; })
        .WriteOnlyProperty("onDragFinished", [](UIScrollView& s, std::function<void()> fn) { s.onDragFinished = fn; })
        .WriteOnlyProperty("onStoppedMoving",
                           [](UIScrollView& s, std::function<void()> fn) { s.onStoppedMoving = fn; });
}
