#include "support/EngineHarness.h"

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"

namespace support {

void EngineHarness::SetUp() {
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    engine::Application::SetPersistentDataPath(writable.Path());
    engine::Application::SetStreamingAssetsPath(readonly.Path());
    engine::Application::SetDataPath(readonly.Path());
    engine::Resources::SetRoot(resources.Path());
    log.Attach();
}

void EngineHarness::TearDown() {
    engine::Engine::Reset();
    log.Detach();
}

void EngineHarness::Step(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::Engine::Instance().Frame(dt);
}

}  // namespace support
