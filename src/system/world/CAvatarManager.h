#pragma once
// The avatar registry (a plain object). Least form: no avatars; counts its
// per-frame ticks.

#include <memory>

#include "engine/Behaviour.h"

class CAvatarManager {
public:
    static std::shared_ptr<CAvatarManager> g_instance;
    // Never none.
    static CAvatarManager* getInstance();

    // Per-frame tick (called by the per-frame driver).
    void onUpdate() { ++updateCount; }

    // The local player's avatar; none while there is none.
    engine::Ref<engine::Behaviour> m_myselfAvatar;
    int updateCount = 0;
};
