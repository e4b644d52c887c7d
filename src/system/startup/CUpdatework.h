#pragma once
// The per-frame driver, added to the main camera's object at the end of
// start-up. From the frame after it was added it ticks the network monitor
// and the avatar registry, turns an Escape release into the SDK's
// back-pressed callback, and late in each frame delivers the queued script
// events and ticks the local player's path follower and the scene manager.

#include <memory>

#include "engine/SwitchableComponent.h"
#include "system/lua/CLuaManager.h"
#include "system/net/CNetMonitor.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CPlayerStep.h"
#include "system/world/CSceneManager.h"

class CUpdatework : public engine::SwitchableComponent {
public:
    void Start() override;
    void Update() override;
    void LateFrame() override;

private:
    // The managers, taken once when the driver starts.
    engine::Ref<CNetMonitor> m_netMonitor;
    std::shared_ptr<CAvatarManager> m_avatarManager;
    engine::Ref<CLuaManager> m_luaManager;
    engine::Ref<CPlayerStep> m_playerStep;
    engine::Ref<CSceneManager> m_sceneManager;
};
