#pragma once
// The avatar registry (a plain object). Least form: the local player's
// avatar only; counts its per-frame ticks.

#include <cstdint>
#include <map>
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
    // The registered avatars by uid.
    std::map<uint32_t, engine::Ref<CAvatar>> m_dicAvatar;
    // The registered avatar of `uid`; none when missing or destroyed.
    CAvatar* GetCAvatar(uint32_t uid) const {
        auto it = m_dicAvatar.find(uid);
        return it == m_dicAvatar.end() ? nullptr : it->second.get();
    }
    int updateCount = 0;
};
