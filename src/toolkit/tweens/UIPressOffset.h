#pragma once
// Moves the target by an offset from its first local position while hovered
// or pressed.

#include "engine/ComponentRegistry.h"
#include "engine/Vector3.h"
#include "toolkit/tweens/UIPressMotion.h"

namespace toolkit {

class UIPressOffset : public UIPressMotion {
public:
    engine::Vector3 hover;
    engine::Vector3 pressed{2, -2, 0};
    static void DeclareFields(engine::Fields<UIPressOffset>& f);

protected:
    void Capture(engine::GameObject& target) override;
    void Apply(engine::GameObject& target, Pose pose, bool instant) override;

private:
    engine::Vector3 mPosition;
};

}  // namespace toolkit
