/*
 * Roll picks the item at index, and Update carries it to endPos over the following frames, then
 * advances index, wrapping at the end of the list.
 */
#include "system/ui/text/CNumBerRoll.h"

#include "engine/ComponentFields.h"
#include "engine/Time.h"

void CNumBerRoll::DeclareFields(engine::Fields<CNumBerRoll>& f) {
    // Set on the screen that carries it.
    f.Field("itemList", &CNumBerRoll::itemList);
    f.Field("speed", &CNumBerRoll::speed);
}

void CNumBerRoll::Roll() {
    if (itemList.empty() || index < 0 || index >= static_cast<int>(itemList.size())) return;
    mMoving = itemList[static_cast<size_t>(index)];
}

void CNumBerRoll::Update() {
    if (!mMoving) return;
    const engine::Vector3 pos = mMoving->GetLocalPosition();
    const engine::Vector3 to = endPos - pos;
    const float step = speed * engine::Time::GetDeltaTime();
    const float dist = to.magnitude();
    if (speed <= 0) return;
    // Landing exactly on endPos avoids overshoot, and also keeps a distance of 0 out of the
    // division below.
    if (dist <= step) {
        mMoving->SetLocalPosition(endPos);
        mMoving = nullptr;
        index = (index + 1) % static_cast<int>(itemList.size());
        return;
    }
    mMoving->SetLocalPosition(pos + to * (step / dist));
}
