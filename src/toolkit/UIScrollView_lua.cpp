// Script exports of the scrolling and layout pieces: scroll views, their
// drag forwarding and centring, grids, tables, wrap contents, drag and drop,
// dragging and resizing, pinning and fitting.

#include "script/Class.h"
#include "toolkit/UICenterOnChild.h"
#include "toolkit/UIDragDropItem.h"
#include "toolkit/UIDragScrollView.h"
#include "toolkit/UIGridLayout.h"
#include "toolkit/UIObjectDragger.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIPinToSide.h"
#include "toolkit/UIResizeHandle.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UITableLayout.h"
#include "toolkit/UIWrapContent.h"

using namespace toolkit;

// Exposes scroll views and the layout, dragging and fitting components around them to script, one
// function per class. Each names the engine base class and forwards to the C++ component, which
// keeps the state. Fields are bound to data members, so a write just stores the value, while
// properties go through a getter or setter that can do more. Write-only properties are callbacks,
// scroll positions and layout requests, which script can set but not read back. Object pointers
// returned by lambdas are wrapped in engine::Ref before they reach script.
void RegisterUIScrollView(lua_State* L) {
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
                    // The present handler has to be copied out before the slot is overwritten. If
                    // the new lambda read s.onDragFinished when it ran, it would find itself there
                    // and recurse without end.
                    auto prev = s.onDragFinished;
                    // Handlers run in the order they were added: after A and then B, the slot
                    // holds a lambda whose prev runs A and whose fn is B. Adding the same function
                    // twice runs it twice. There is no way to take a single handler out again, and
                    // assigning onDragFinished drops the whole chain, so a script that shares the
                    // view with others should add instead of assign.
                    s.onDragFinished = [prev, fn] {
                        // prev is empty for the first handler added, and calling an empty
                        // std::function throws, so both are tested.
                        if (prev) prev();
                        if (fn) fn();
                    };
                })
        .WriteOnlyProperty("onDragStarted", [](UIScrollView& s, std::function<void()> fn) { s.onDragStarted = fn; })
        .WriteOnlyProperty("onDragFinished", [](UIScrollView& s, std::function<void()> fn) { s.onDragFinished = fn; })
        .WriteOnlyProperty("onStoppedMoving",
                           [](UIScrollView& s, std::function<void()> fn) { s.onStoppedMoving = fn; });
}

// scrollView can be pointed at another view by plain assignment; no setter runs, so nothing is
// told of the change at that moment.
void RegisterUIDragScrollView(lua_State* L) {
    script::Class<UIDragScrollView>(L, "UIDragScrollView")
        .Base<engine::Behaviour>()
        .Field("scrollView", &UIDragScrollView::scrollView)
        .Method("RegisterWrapContent", &UIDragScrollView::RegisterWrapContent)
        .Method("UnRegisterWrapContent", &UIDragScrollView::UnRegisterWrapContent);
}

// onCenter and onFinished hold one callback each, so a second assignment replaces the first; there
// is no chaining counterpart to AddDragFinished here. centeredObject has no setter, so script
// picks a target by passing a transform to CenterOn instead of assigning the object.
void RegisterUICenterOnChild(lua_State* L) {
    script::Class<UICenterOnChild>(L, "UICenterOnChild")
        .Base<engine::Behaviour>()
        .Field("springStrength", &UICenterOnChild::springStrength)
        .Field("nextPageThreshold", &UICenterOnChild::nextPageThreshold)
        .Field("alignment", &UICenterOnChild::alignment)
        .Field("btnKey", &UICenterOnChild::btnKey)
        .Field("eventID", &UICenterOnChild::eventID)
        .Field("offsetdis", &UICenterOnChild::offsetdis)
        .Field("isToggle", &UICenterOnChild::isToggle)
        .Property("centeredObject",
                  [](const UICenterOnChild& c) { return engine::Ref<engine::GameObject>(c.centeredObject()); })
        .WriteOnlyProperty("onCenter",
                           [](UICenterOnChild& c, UICenterOnChild::OnCenterCallback fn) { c.onCenter = fn; })
        .WriteOnlyProperty("onFinished", [](UICenterOnChild& c, std::function<void()> fn) { c.onFinished = fn; })
        .Method("Recenter", &UICenterOnChild::Recenter)
        .Method("CenterOn", [](UICenterOnChild& c, engine::Transform* t) { c.CenterOn(t); });
}

// Writing cellWidth, maxPerLine or another field starts no layout by itself. A script can
// therefore change several of them and ask for the layout once at the end, by calling Reposition
// or setting repositionNow.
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
                // Only true has an effect. Assigning false does not cancel a request already made,
                // so the property can still read true straight after it was set to false.
                if (v) g.SetRepositionNextFrame();
            })
        .Method("Reposition", &UIGridLayout::Reposition)
        .Method("GetChildList", &UIGridLayout::GetChildList);
}

// As with the grid, the fields are stored without a layout, so a change to columns or padding
// needs a request afterwards. Here repositionNow cannot be read, so script has no way to ask
// whether one is pending.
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
                               // False is ignored here as well, so a script may assign a
                               // condition's result without undoing an earlier request.
                               if (v) t.SetRepositionNextFrame();
                           })
        .Method("GetChildList", &UITableLayout::GetChildList);
}

// Assigning onInitializeItem replaces the former callback and does not itself call the new one for
// items already in place. A script should therefore set it before it calls the sorting or wrapping
// methods whose items it wants to fill. Those methods are wrapped in lambdas that take nothing
// from script and return nothing to it.
void RegisterUIWrapContent(lua_State* L) {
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

// isDragging has no setter, so script can watch a drag but not start or end one by assignment. The
// quoted names are the keys scripts use: a C++ member may be renamed freely as long as its string
// stays, while changing a string such as "clonePatent" breaks the scripts that use it.
void RegisterUIDragDropItem(lua_State* L) {
    script::Class<UIDragDropItem>(L, "UIDragDropItem")
        .Base<engine::Behaviour>()
        .Field("restriction", &UIDragDropItem::restriction)
        .Field("cloneOnDrag", &UIDragDropItem::cloneOnDrag)
        .Field("pressAndHoldDelay", &UIDragDropItem::pressAndHoldDelay)
        .Field("interactable", &UIDragDropItem::interactable)
        .Field("canDragOutScreen", &UIDragDropItem::canDragOutScreen)
        .Field("clonePatent", &UIDragDropItem::clonePatent)
        .Property("isDragging", &UIDragDropItem::isDragging);
}

// Assigning reparentTarget stores the reference and moves no object at that moment.
void RegisterUIDropContainer(lua_State* L) {
    script::Class<UIDropContainer>(L, "UIDropContainer")
        .Base<engine::Behaviour>()
        .Field("reparentTarget", &UIDropContainer::reparentTarget);
}

// root is read from the class and not from an instance, and is asked for anew on each access. A
// script that keeps the result will not notice when the root changes, so it should read the
// property when it needs it.
void RegisterUIDropRoot(lua_State* L) {
    script::Class<UIDropRoot>(L, "UIDropRoot").Base<engine::Behaviour>().StaticProperty("root", [] {
        return engine::Ref<engine::Transform>(UIDropRoot::root());
    });
}

// A handle can be given another target at run time by assigning the field; no method has to be
// called to pass the change on.
void RegisterUIObjectDragger(lua_State* L) {
    script::Class<UIObjectDragger>(L, "UIObjectDragger")
        .Base<engine::Behaviour>()
        .Field("target", &UIObjectDragger::target)
        .Field("dragMovement", &UIObjectDragger::dragMovement);
}

// The limits are stored one at a time and are not compared with each other here. A script that
// raises minWidth above the present maxWidth, say to 300 with a maximum of 200, must raise
// maxWidth as well to keep the range valid.
void RegisterUIResizeHandle(lua_State* L) {
    script::Class<UIResizeHandle>(L, "UIResizeHandle")
        .Base<engine::Behaviour>()
        .Field("target", &UIResizeHandle::target)
        .Field("pivot", &UIResizeHandle::pivot)
        .Field("minWidth", &UIResizeHandle::minWidth)
        .Field("minHeight", &UIResizeHandle::minHeight)
        .Field("maxWidth", &UIResizeHandle::maxWidth)
        .Field("maxHeight", &UIResizeHandle::maxHeight)
        .Method("Resize", &UIResizeHandle::Resize);
}

// Changed fields take effect at the next Apply, which Update normally makes every frame. Once
// runOnlyOnce is on and the first pass is over, Update does nothing, and script has to call Apply
// itself after changing side or an offset. The position is rounded to whole units, so a
// pixelOffset of 0.3 added to 100 still gives 100.
void RegisterUIPinToSide(lua_State* L) {
    script::Class<UIPinToSide>(L, "UIPinToSide")
        .Base<engine::Behaviour>()
        .Field("side", &UIPinToSide::side)
        .Field("container", &UIPinToSide::container)
        .Field("relativeOffset", &UIPinToSide::relativeOffset)
        .Field("pixelOffset", &UIPinToSide::pixelOffset)
        .Field("runOnlyOnce", &UIPinToSide::runOnlyOnce)
        .Method("Apply", &UIPinToSide::Apply);
}

// style picks the dimension that is written: with Horizontal the y parts of relativeSize and
// border are ignored, and with None Apply returns without a change. Apply also does nothing unless
// the same object carries a UIWidget. As with pinning, a component that runs once needs an
// explicit Apply after later changes.
void RegisterUIFitToSide(lua_State* L) {
    script::Class<UIFitToSide>(L, "UIFitToSide")
        .Base<engine::Behaviour>()
        .Field("style", &UIFitToSide::style)
        .Field("container", &UIFitToSide::container)
        .Field("relativeSize", &UIFitToSide::relativeSize)
        .Field("border", &UIFitToSide::border)
        .Field("runOnlyOnce", &UIFitToSide::runOnlyOnce)
        .Method("Apply", &UIFitToSide::Apply);
}
