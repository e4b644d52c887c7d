/*
 * Blends Euler angles axis by axis as plain numbers.
 */
#include "toolkit/tweens/RotationTween.h"

#include "engine/ComponentFields.h"

namespace toolkit {

void RotationTween::DeclareFields(engine::Fields<RotationTween>& f) {
    f.Base<UITweener>().Field("from", &RotationTween::from).Field("to", &RotationTween::to);
}

// No wrapping at 360: 350 to 10 passes through 180 at f 0.5.
void RotationTween::OnUpdate(float f, bool) { GetTransform()->SetLocalEulerAngles(from * (1 - f) + to * f); }

}  // namespace toolkit
