#include "system/ui/events/CScrollEvent.h"

#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

bool CScrollEvent::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Drag) return false;
    uievents::Raise(eventID, GetGameObject(), btnKey);
    return true;
}

void CScrollEvent::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const CScrollEvent&>(source);
    eventID = o.eventID, btnKey = o.btnKey;
}
