#pragma once
// An editor tool for bag-slot widgets; in the running game it switches
// itself off as it starts.

#include "engine/SwitchableComponent.h"

class CBagBatchSetting : public engine::SwitchableComponent {
protected:
    void Start() override { SetEnabled(false); }
};
