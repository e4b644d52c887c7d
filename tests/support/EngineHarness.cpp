/*
 * Runs each test between two engine resets and looks for objects left over. SetUp notes the ids
 * alive just after its reset, TearDown resets again, and the destructor compares what is alive
 * then with those ids and the ones given to Keep.
 */
#include "support/EngineHarness.h"

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"

namespace support {

void EngineHarness::SetUp() {
    engine::Engine::Reset();
    for (const auto& o : engine::Object::LiveObjects()) m_before.insert(o.instanceId);
    engine::RegisterEngineComponents();
    engine::Application::SetPersistentDataPath(writable.Path());
    engine::Application::SetStreamingAssetsPath(readonly.Path());
    engine::Application::SetDataPath(readonly.Path());
    engine::Resources::SetRoot(resources.Path());
    log.Attach();
}

// The extra frame is skipped when the engine is already inside one, so Frame is not entered from
// within itself.
void EngineHarness::TearDown() {
    // A final frame runs the destroys the test's own teardown asked for.
    if (!engine::Engine::Instance().IsInFrame()) Step(1);
    engine::Engine::Reset();
    log.Detach();
}

EngineHarness::~EngineHarness() { ExpectNothingLeftAlive(); }

void EngineHarness::ExpectNothingLeftAlive() {
    std::string left;
    size_t n = 0;
    for (const auto& o : engine::Object::LiveObjects()) {
        if (m_before.count(o.instanceId) || m_kept.count(o.instanceId)) continue;
        // Names stop at 20 but n keeps counting: 25 leftovers list 20 and report 25.
        if (n++ < 20)
            left += "\n  " + o.name + " #" + std::to_string(o.instanceId) + " (" + std::to_string(o.handles) +
                    (o.handles == 1 ? " handle" : " handles") + (o.destroyed ? ", destroyed)" : ")");
    }
    EXPECT_EQ(n, 0u) << "engine objects outlived the test (something still holds them):" << left;
}

void EngineHarness::Step(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::Engine::Instance().Frame(dt);
}

}  // namespace support
