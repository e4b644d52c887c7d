#pragma once
// Keeps its object facing world forward whatever its parent does.

#include "engine/ComponentRegistry.h"
#include "engine/SwitchableComponent.h"

class CLookWorldForward : public engine::SwitchableComponent {
protected:
    void Update() override;
};
