#pragma once
// Marker: its object survives scene loads.

#include "engine/Behaviour.h"

class CDontDestroy : public engine::Behaviour {
public:
    void Awake() override;
};
