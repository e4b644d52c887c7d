#include "system/ui/events/CSaveTime.h"

#include "engine/Time.h"
#include "system/ui/events/EventRaise.h"

void CSaveTime::Update() {
    if (!isTrigger || isSend) return;
    if (time <= 0) {
        isSend = true;
        uievents::Raise(eventID, GetGameObject(), targetKey);
        return;
    }
    time -= engine::Time::GetDeltaTime();
}

void CSaveTime::CopyFrom(const engine::Component& source) {
    SwitchableComponent::CopyFrom(source);
    const auto& o = static_cast<const CSaveTime&>(source);
    time = o.time, eventID = o.eventID, targetKey = o.targetKey, isTrigger = o.isTrigger;
}
