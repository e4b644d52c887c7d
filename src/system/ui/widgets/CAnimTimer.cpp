/*
 * Counts curLeftTime down while isTrigger is set; reaching zero ends in Stop, as a manual stop
 * does.
 */
#include "system/ui/widgets/CAnimTimer.h"

#include "engine/ComponentFields.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "system/ui/CMonUIManager.h"

void CAnimTimer::DeclareFields(engine::Fields<CAnimTimer>& f) {
    f.Field("time", &CAnimTimer::time)
        .Field("targetKey", &CAnimTimer::targetKey)
        .Field("eventID", &CAnimTimer::eventID);
}

void CAnimTimer::Update() {
    if (!isTrigger) return;
    curLeftTime -= engine::Time::GetDeltaTime();
    if (curLeftTime <= 0) Stop();
}

void CAnimTimer::Stop() {
    // Cleared before the event and onEnd run, so a handler that disables this component does not
    // enter Stop again through OnDisable.
    isTrigger = false;
    if (!eventID.empty()) {
        CMonUIManager::getInstance()->sendEvent(eventID, GetGameObject(), targetKey, GetGameObject()->GetName());
    }
    onEnd.Execute();
}
