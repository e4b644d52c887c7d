/*
 * Writes the rotation only when the forward direction has drifted from world forward.
 */
#include "system/world/CLookWorldForward.h"

#include "engine/Transform.h"

void CLookWorldForward::Update() {
    engine::Transform* t = GetTransform();
    if (t->GetForward() != engine::Vector3::forward()) t->SetForward(engine::Vector3::forward());
}
