#include "system/ui/events/CMonDragDropItem.h"

#include "engine/ComponentRegistry.h"
#include "system/ui/events/EventRaise.h"

void CMonDragDropItem::OnDragDropRelease(engine::GameObject* surface) {
    if (!m_strEventID || !m_strEventID->empty()) {
        const std::string surfaceName = surface && !surface->IsDestroyed() ? surface->GetName() : std::string();
        uievents::Queue(m_strEventID.value_or(""),
                        script::Value::Array({script::Value(surfaceName), script::Value(GetGameObject()->GetName())}));
    }
    UIDragDropItem::OnDragDropRelease(surface);
}

void CMonDragDropItem::CopyFrom(const engine::Component& source) {
    // The drag item's fields are declared on it; this type does not declare them yet.
    engine::ComponentRegistry::TypeOf<toolkit::UIDragDropItem>().CopyFields(*this, source);
    Behaviour::CopyFrom(source);
    m_strEventID = static_cast<const CMonDragDropItem&>(source).m_strEventID;
}
