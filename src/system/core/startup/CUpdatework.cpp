/*
 * Runs the managers' ticks in two phases of each frame. Start takes the ticks once, so a source
 * installed later is not noticed, while backPressed is looked up at each Escape release.
 */
#include "system/core/startup/CUpdatework.h"

#include "engine/Input.h"

namespace {
// A source missing at Start leaves an empty tick, and calling an empty std::function would throw.
void Run(const StartupServices::Tick& tick) {
    if (tick) tick();
}
}  // namespace

void CUpdatework::Start() {
    const StartupServices& s = StartupServices::Get();
    m_netMonitor = StartupServices::Take(s.netMonitorTick);
    m_luaManager = StartupServices::Take(s.luaTick);
    m_avatarManager = StartupServices::Take(s.avatarManagerTick);
    m_playerStep = StartupServices::Take(s.playerStepTick);
    m_sceneManager = StartupServices::Take(s.sceneManagerTick);
}

void CUpdatework::Update() {
    Run(m_netMonitor);
    Run(m_avatarManager);
    if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) {
        if (const auto& back = StartupServices::Get().backPressed) back();
    }
}

void CUpdatework::LateUpdate() {
    Run(m_luaManager);
    Run(m_playerStep);
    Run(m_sceneManager);
}
