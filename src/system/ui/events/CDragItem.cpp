#include "system/ui/events/CDragItem.h"

#include "engine/ComponentRegistry.h"
#include "system/ui/events/EventRaise.h"

void CDragItem::OnDragDropRelease(engine::GameObject* surface) {
    if (!dragEndEventID.empty()) {
        dragEndBtnKey = surface ? surface->GetName() : std::string();
        uievents::Raise(dragEndEventID, GetGameObject(), dragEndBtnKey);
    }
    UIDragDropItem::OnDragDropRelease(surface);
}

void CDragItem::CopyFrom(const engine::Component& source) {
    // The drag item's fields are declared on it; this type does not declare them yet.
    engine::ComponentRegistry::TypeOf<toolkit::UIDragDropItem>().CopyFields(*this, source);
    Behaviour::CopyFrom(source);
    const auto& o = static_cast<const CDragItem&>(source);
    dragEndEventID = o.dragEndEventID, dragEndBtnKey = o.dragEndBtnKey;
}
