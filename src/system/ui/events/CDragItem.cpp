#include "system/ui/events/CDragItem.h"

#include "engine/ComponentFields.h"
#include "system/ui/events/EventRaise.h"

void CDragItem::DeclareFields(engine::Fields<CDragItem>& f) {
    // TODO(lead): Base<toolkit::UIDragDropItem>()
    f.Field("dragEndEventID", &CDragItem::dragEndEventID).Field("dragEndBtnKey", &CDragItem::dragEndBtnKey);
}

void CDragItem::OnDragDropRelease(engine::GameObject* surface) {
    if (!dragEndEventID.empty()) {
        dragEndBtnKey = surface ? surface->GetName() : std::string();
        uievents::Raise(dragEndEventID, GetGameObject(), dragEndBtnKey);
    }
    UIDragDropItem::OnDragDropRelease(surface);
}
