/*
 * Turns each Drag message into one raise of eventID with btnKey, ignoring the delta it carries;
 * any other message returns false as not handled.
 */
#include "system/ui/events/CScrollEvent.h"

#include "engine/ComponentFields.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

void CScrollEvent::DeclareFields(engine::Fields<CScrollEvent>& f) {
    f.Field("eventID", &CScrollEvent::eventID).Field("btnKey", &CScrollEvent::btnKey);
}

bool CScrollEvent::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Drag) return false;
    uievents::Raise(eventID, GetGameObject(), btnKey);
    return true;
}
