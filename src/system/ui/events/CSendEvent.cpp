#include "system/ui/events/CSendEvent.h"

#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

void CSendEvent::sendEvent() { uievents::Raise(eventID, GetGameObject(), targetKey); }

bool CSendEvent::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Click) return false;
    if (triggerByThis) sendEvent();
    return true;
}

void CSendEvent::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const CSendEvent&>(source);
    eventID = o.eventID, targetKey = o.targetKey, triggerByThis = o.triggerByThis;
}
