#include "system/ui/events/CSendPosEvent.h"

#include "system/ui/events/EventRaise.h"
#include "toolkit/input/UIMessage.h"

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

void CSendPosEvent::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const CSendPosEvent&>(source);
    eventID = o.eventID, targetKey = o.targetKey, triggerByThis = o.triggerByThis;
}
