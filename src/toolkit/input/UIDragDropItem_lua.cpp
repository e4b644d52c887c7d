/*
 * Exposes the drag settings of UIDragDropItem to Lua as fields and its drag state as the read-only
 * isDragging. Starting, moving and releasing a drag are not registered here; they run from the
 * messages the item receives.
 */
#include "script/Class.h"
#include "toolkit/input/UIDragDropItem.h"

using namespace toolkit;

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
