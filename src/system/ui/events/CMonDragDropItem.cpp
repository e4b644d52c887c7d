/*
 * Queues an event naming the drop surface and the dragged object, then passes the release on to
 * the base class. The event ID is optional, and its null and empty states behave differently at
 * release.
 */
#include "system/ui/events/CMonDragDropItem.h"

#include "engine/ComponentFields.h"
#include "engine/ComponentRegistry.h"
#include "system/ui/events/EventRaise.h"

void CMonDragDropItem::DeclareFields(engine::Fields<CMonDragDropItem>& f) {
    // null: no event; CopyFrom copies it.
    f.Base<toolkit::UIDragDropItem>().Custom("m_strEventID", [](CMonDragDropItem& c, const nlohmann::json& v) {
        if (v.is_null()) return c.m_strEventID.reset(), true;
        if (!v.is_string()) return false;
        return c.m_strEventID = v.get<std::string>(), true;
    });
}

void CMonDragDropItem::OnDragDropRelease(engine::GameObject* surface) {
    // A null ID still queues the event, under an empty ID; an ID set to "" queues nothing.
    if (!m_strEventID || !m_strEventID->empty()) {
        // A surface that has been destroyed is treated like no surface, and its name is sent as
        // "".
        const std::string surfaceName = surface && !surface->IsDestroyed() ? surface->GetName() : std::string();
        uievents::Queue(m_strEventID.value_or(""),
                        script::Value::Array({script::Value(surfaceName), script::Value(GetGameObject()->GetName())}));
    }
    UIDragDropItem::OnDragDropRelease(surface);
}

void CMonDragDropItem::CopyFrom(const engine::Component& source) {
    UIDragDropItem::CopyFrom(source);
    m_strEventID = static_cast<const CMonDragDropItem&>(source).m_strEventID;
}
