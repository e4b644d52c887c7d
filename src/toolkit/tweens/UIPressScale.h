#pragma once
// Scales the target while hovered or pressed (factors of its first scale).

#include "engine/ComponentRegistry.h"
#include "engine/Vector3.h"
#include "toolkit/tweens/UIPressMotion.h"

namespace toolkit {

class UIPressScale : public UIPressMotion {
public:
    engine::Vector3 hover{1.1f, 1.1f, 1.1f};
    engine::Vector3 pressed{1.05f, 1.05f, 1.05f};
    static void DeclareFields(engine::Fields<UIPressScale>& f);

protected:
    void Capture(engine::GameObject& target) override;
    void Apply(engine::GameObject& target, Pose pose, bool instant) override;

private:
    engine::Vector3 mScale{1, 1, 1};
};

}  // namespace toolkit
