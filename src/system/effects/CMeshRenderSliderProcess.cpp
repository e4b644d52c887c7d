/*
 * Drives two bars from one number. SetValue sets the head bar and raises the back bar at once; a
 * drop is left to Update, which moves the back bar towards mValue.
 */
#include "system/effects/CMeshRenderSliderProcess.h"

#include <algorithm>

#include "engine/ComponentFields.h"
#include "engine/FloatMath.h"
#include "engine/Time.h"

void CMeshRenderSliderProcess::DeclareFields(engine::Fields<CMeshRenderSliderProcess>& f) {
    f.Field("strength", &CMeshRenderSliderProcess::strength)
        .Field("headBlood", &CMeshRenderSliderProcess::headBlood)
        .Field("backBlood", &CMeshRenderSliderProcess::backBlood);
}

void CMeshRenderSliderProcess::SetValue(float v) {
    mValue = v;
    if (headBlood) headBlood->value = v;
    if (!backBlood) return;
    // At zero or below the back bar empties at once, without trailing.
    if (v <= 0)
        backBlood->value = 0;
    else if (v > backBlood->value)
        backBlood->value = v;
}

void CMeshRenderSliderProcess::Start() {
    if (!headBlood || !backBlood) SetEnabled(false);
}

void CMeshRenderSliderProcess::Update() {
    if (!backBlood || backBlood->value == mValue) return;
    // The clamp prevents overshoot after a long frame. With strength 2 and 0.1 s, k is 0.2, so a
    // back bar at 1 heading for 0.5 moves to 0.9.
    const float k = std::clamp(strength * engine::Time::GetDeltaTime(), 0.0f, 1.0f);
    backBlood->value = backBlood->value + (mValue - backBlood->value) * k;
}
