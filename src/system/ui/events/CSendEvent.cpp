/*
 * Raises eventID on a click or on a direct call of sendEvent. triggerByThis gates clicks alone:
 * with it off a click still counts as handled, and sendEvent still raises.
 */
#include "system/ui/events/CSendEvent.h"

#include "engine/ComponentFields.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

void CSendEvent::DeclareFields(engine::Fields<CSendEvent>& f) {
    f.Field("eventID", &CSendEvent::eventID)
        .Field("targetKey", &CSendEvent::targetKey)
        .Field("triggerByThis", &CSendEvent::triggerByThis);
}

void CSendEvent::sendEvent() { uievents::Raise(eventID, GetGameObject(), targetKey); }

bool CSendEvent::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Click) return false;
    if (triggerByThis) sendEvent();
    return true;
}
