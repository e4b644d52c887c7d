#pragma once
// The local player's step driver. Least form: counts its late-frame ticks.

#include "engine/SwitchableComponent.h"

class CPlayerStep : public engine::SwitchableComponent {
public:
    static engine::Ref<CPlayerStep> g_instance;
    // Added to the main camera's object when missing.
    static CPlayerStep* getInstance();

    // Late-frame tick of the path following (called by the per-frame driver).
    void onUpdate() { ++updateCount; }
    int updateCount = 0;
};
