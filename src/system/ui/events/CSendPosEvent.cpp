/*
 * Pairs a press with the click that follows it: Update stores the position when the press begins,
 * and the click queues it with targetKey. isClickPos is set by the first and cleared by the
 * second, so one recorded press yields at most one event.
 */
#include "system/ui/events/CSendPosEvent.h"

#include "engine/ComponentFields.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

void CSendPosEvent::DeclareFields(engine::Fields<CSendPosEvent>& f) {
    f.Field("eventID", &CSendPosEvent::eventID)
        .Field("targetKey", &CSendPosEvent::targetKey)
        .Field("triggerByThis", &CSendPosEvent::triggerByThis);
}

void CSendPosEvent::Update() {
    if (!triggerByThis || !uievents::DeviceInputDown(0)) return;
    mClickPos = uievents::DeviceInputPosition(0);
    isClickPos = true;
}

bool CSendPosEvent::ReceiveMessage(std::string_view name, const engine::MessageArg&) {
    if (name != toolkit::UIMessage::Click) return false;
    if (!triggerByThis || !isClickPos) return true;
    uievents::Queue(eventID, script::Value::Array({script::Value::From(mClickPos), script::Value(targetKey)}));
    isClickPos = false;
    return true;
}
