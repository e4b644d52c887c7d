/*
 * Counts time down by each frame's delta while isTrigger is set and raises eventID on the first
 * update that finds it at zero or below; isSend then blocks any repeat.
 */
#include "system/ui/events/CSaveTime.h"

#include "engine/ComponentFields.h"
#include "engine/Time.h"
#include "system/ui/events/EventRaise.h"

void CSaveTime::DeclareFields(engine::Fields<CSaveTime>& f) {
    f.Field("time", &CSaveTime::time)
        .Field("eventID", &CSaveTime::eventID)
        .Field("targetKey", &CSaveTime::targetKey)
        .Field("isTrigger", &CSaveTime::isTrigger);
}

void CSaveTime::Update() {
    if (!isTrigger || isSend) return;
    if (time <= 0) {
        isSend = true;
        uievents::Raise(eventID, GetGameObject(), targetKey);
        return;
    }
    time -= engine::Time::GetDeltaTime();
}
