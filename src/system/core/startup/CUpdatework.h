#pragma once
// The per-frame driver, added to the main camera's object at the end of
// start-up. From the frame after it was added it ticks the network monitor
// and the avatar registry, turns an Escape release into the SDK's
// back-pressed callback, and late in each frame delivers the queued script
// events and ticks the local player's path follower and the scene manager.

#include "engine/Behaviour.h"
#include "system/core/startup/StartupServices.h"

class CUpdatework : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    // The managers' ticks, taken once when the driver starts.
    StartupServices::Tick m_netMonitor;
    StartupServices::Tick m_avatarManager;
    StartupServices::Tick m_luaManager;
    StartupServices::Tick m_playerStep;
    StartupServices::Tick m_sceneManager;
};
