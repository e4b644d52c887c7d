#pragma once
// Turns its object from `from` to `to` (local Euler angles) by the tweener's
// factor.

#include "engine/Vector3.h"
#include "toolkit/tweens/UITweener.h"

namespace toolkit {

class RotationTween : public UITweener {
public:
    engine::Vector3 from, to;  // Euler angles
    static void DeclareFields(engine::Fields<RotationTween>& f);

protected:
    void OnUpdate(float f, bool) override;
};

}  // namespace toolkit
