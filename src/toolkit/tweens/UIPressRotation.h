#pragma once
// Turns the target by Euler angles from its first local rotation while
// hovered or pressed, the short way round.

#include "engine/ComponentRegistry.h"
#include "engine/Vector3.h"
#include "toolkit/tweens/UIPressMotion.h"

namespace toolkit {

class UIPressRotation : public UIPressMotion {
public:
    engine::Vector3 hover;
    engine::Vector3 pressed;
    static void DeclareFields(engine::Fields<UIPressRotation>& f);

protected:
    void Capture(engine::GameObject& target) override;
    void Apply(engine::GameObject& target, Pose pose, bool instant) override;

private:
    engine::Vector3 mEuler;
};

}  // namespace toolkit
