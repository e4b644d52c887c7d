/*
 * Reports the end of a drag as an event and then lets the base class finish the release.
 */
#include "system/ui/events/CDragItem.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/ui/events/EventRaise.h"

void CDragItem::DeclareFields(engine::Fields<CDragItem>& f) {
    f.Base<toolkit::UIDragDropItem>()
        .Field("dragEndEventID", &CDragItem::dragEndEventID)
        .Field("dragEndBtnKey", &CDragItem::dragEndBtnKey);
}

void CDragItem::OnDragDropRelease(engine::GameObject* surface) {
    if (!dragEndEventID.empty()) {
        // Overwritten at each release that raises the event, so a value set beforehand lasts only
        // until then.
        dragEndBtnKey = surface ? surface->GetName() : std::string();
        uievents::Raise(dragEndEventID, GetGameObject(), dragEndBtnKey);
    }
    UIDragDropItem::OnDragDropRelease(surface);
}
