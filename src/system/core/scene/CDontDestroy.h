#pragma once
// Marker: its object survives scene loads.

#include "engine/SwitchableComponent.h"

class CDontDestroy : public engine::SwitchableComponent {
public:
    void Awake() override;
};
