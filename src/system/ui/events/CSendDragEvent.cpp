/*
 * Passes drag movement to the scripts as queued vectors, with a press's release as the closing
 * zero vector.
 */
#include "system/ui/events/CSendDragEvent.h"

#include "engine/ComponentFields.h"
#include "engine/Vector2.h"
#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

void CSendDragEvent::DeclareFields(engine::Fields<CSendDragEvent>& f) {
    f.Field("eventID", &CSendDragEvent::eventID)
        .Field("targetKey", &CSendDragEvent::targetKey)
        .Field("triggerByThis", &CSendDragEvent::triggerByThis);
}

bool CSendDragEvent::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    const bool drag = name == toolkit::UIMessage::Drag;
    if (!drag && name != toolkit::UIMessage::Press) return false;
    // Drag and Press still count as handled when triggerByThis is off or the id is empty; they
    // just queue nothing.
    if (!triggerByThis || eventID.empty()) return true;
    if (drag) {
        const engine::Vector2* delta = std::get_if<engine::Vector2>(&arg);
        // A drag whose argument is not a Vector2 queues a default vector instead.
        uievents::Queue(eventID, script::Value::From(delta ? *delta : engine::Vector2{}));
    } else if (const bool* pressed = std::get_if<bool>(&arg); pressed && !*pressed) {
        uievents::Queue(eventID, script::Value::From(engine::Vector2{0, 0}));
    }
    return true;
}
