#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

std::vector<std::string> g_trace;

// Records every hook as "<name>.<Hook>".
class Tracer : public Behaviour {
public:
    std::string tag = "t";
    void Awake() override { g_trace.push_back(tag + ".Awake"); }
    void OnEnable() override { g_trace.push_back(tag + ".OnEnable"); }
    void Start() override { g_trace.push_back(tag + ".Start"); }
    void Update() override { g_trace.push_back(tag + ".Update"); }
    void LateUpdate() override { g_trace.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_trace.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_trace.push_back(tag + ".OnDestroy"); }
};

class LifecycleTest : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        g_trace.clear();
    }
    Ref<Tracer> AddTracer(GameObject* go, std::string tag) {
        Ref<Tracer> t = go->AddComponent<Tracer>();
        t->tag = std::move(tag);
        return t;
    }
};

}  // namespace

TEST_F(LifecycleTest, AddComponentWakesAtOnceAndStartsNextFrame) {
    Ref<GameObject> go = GameObject::Create("a");
    Ref<Tracer> t = go->AddComponent<Tracer>();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
    g_trace.clear();
    Step();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"t.Start", "t.Update", "t.LateUpdate"}));
}
