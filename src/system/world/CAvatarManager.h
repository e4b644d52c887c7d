#pragma once
// The avatar registry (a plain object). Least form: the local player's
// avatar only; counts its per-frame ticks.

#include <memory>

#include "system/world/CAvatar.h"

class CAvatarManager {
public:
    static std::shared_ptr<CAvatarManager> g_instance;
    // Never none.
    static CAvatarManager* getInstance();

    // Per-frame tick (called by the per-frame driver).
    void onUpdate() { ++updateCount; }

    // The local player's avatar; none while there is none.
    engine::Ref<CAvatar> m_myselfAvatar;
    int updateCount = 0;
};
