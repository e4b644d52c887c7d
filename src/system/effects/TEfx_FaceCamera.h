#pragma once
// When enabled, takes the main camera's world angles.

#include "engine/SwitchableComponent.h"

class TEfx_FaceCamera : public engine::SwitchableComponent {
protected:
    void OnEnable() override;
};
