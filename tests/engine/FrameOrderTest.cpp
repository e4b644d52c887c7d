#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/SwitchableComponent.h"
#include "engine/Time.h"
#include "support/EngineHarness.h"

using namespace engine;

namespace {

std::vector<std::string> g_trace;

class AllHooks : public SwitchableComponent {
public:
    std::string tag = "c";
    void Start() override { g_trace.push_back(tag + ".Start"); }
    void FixedStep() override { g_trace.push_back(tag + ".FixedStep"); }
    void Update() override { g_trace.push_back(tag + ".Update"); }
    void LateFrame() override { g_trace.push_back(tag + ".LateFrame"); }
    void OnCameraRendered() override { g_trace.push_back(tag + ".OnCameraRendered"); }
    void OnImmediateGui() override { g_trace.push_back(tag + ".OnImmediateGui"); }
    void OnDisable() override { g_trace.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_trace.push_back(tag + ".OnDestroy"); }
};

class Doomed : public SwitchableComponent {
public:
    void OnDestroy() override { g_trace.push_back("doomed.OnDestroy"); }
};

Task TraceTasks() {
    g_trace.push_back("task.begin");
    co_await NextFrame{};
    g_trace.push_back("task.nextFrame");
    co_await EndOfFrame{};
    g_trace.push_back("task.endOfFrame");
}

class FrameOrderTest : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        g_trace.clear();
    }
};

}  // namespace

TEST_F(FrameOrderTest, OneFrameRunsTheStepsInOrder) {
    Ref<GameObject> camObj = GameObject::Create("cam");
    Ref<Camera> cam = camObj->AddComponent<Camera>();
    Ref<AllHooks> onCam = camObj->AddComponent<AllHooks>();
    onCam->tag = "cam";
    Ref<GameObject> plain = GameObject::Create("plain");
    Ref<AllHooks> p = plain->AddComponent<AllHooks>();
    p->tag = "plain";
    Ref<GameObject> doomed = GameObject::Create("doomed");
    doomed->AddComponent<Doomed>();
    GetEngine().AddPoller([] { g_trace.push_back("poller"); });
    p->StartTask(TraceTasks());
    ASSERT_EQ(g_trace, (std::vector<std::string>{"task.begin"}));
    g_trace.clear();
    GameObject::Destroy(doomed);

    Time::SetFixedDeltaTime(0.02f);
    Step(1, 0.02f);
    // Fixed steps only reach started components, so the first frame has none.
    std::vector<std::string> expected = {"cam.Start",
                                         "plain.Start",
                                         "cam.Update",
                                         "plain.Update",
                                         "poller",
                                         "task.nextFrame",
                                         "cam.LateFrame",
                                         "plain.LateFrame",
                                         "cam.OnCameraRendered",
                                         "cam.OnImmediateGui",
                                         "plain.OnImmediateGui",
                                         "task.endOfFrame",
                                         "doomed.OnDestroy"};
    EXPECT_EQ(g_trace, expected);

    g_trace.clear();
    Step(1, 0.02f);
    expected = {
        "cam.FixedStep", "plain.FixedStep", "cam.Update",           "plain.Update",       "poller",
        "cam.LateFrame", "plain.LateFrame", "cam.OnCameraRendered", "cam.OnImmediateGui", "plain.OnImmediateGui"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(FrameOrderTest, CamerasRenderInDepthOrder) {
    struct Mark : SwitchableComponent {
        std::string name;
        void OnCameraRendered() override { g_trace.push_back(name); }
    };
    auto make = [](const char* name, float depth, bool enabled) {
        Ref<GameObject> go = GameObject::Create(name);
        Ref<Camera> c = go->AddComponent<Camera>();
        c->SetDepth(depth);
        c->SetEnabled(enabled);
        go->AddComponent<Mark>()->name = name;
        return go;
    };
    auto a = make("ui", 10, true);
    auto b = make("main", -1, true);
    auto c = make("head", 2, true);
    auto off = make("off", 0, false);
    Step();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"main", "head", "ui"}));
    EXPECT_EQ(off->GetComponent<Camera>()->GetRenderCount(), 0);
    EXPECT_EQ(a->GetComponent<Camera>()->GetRenderCount(), 1);
}

TEST_F(FrameOrderTest, FixedStepsCoverTheElapsedScaledTime) {
    struct Count : SwitchableComponent {
        int n = 0;
        void FixedStep() override {
            ++n;
            EXPECT_FLOAT_EQ(Time::GetDeltaTime(), 0.02f);
        }
    };
    Ref<GameObject> go = GameObject::Create("f");
    Ref<Count> c = go->AddComponent<Count>();
    Step(1, 0.02f);  // starts; fixed step of this frame ran before Start
    int base = c->n;
    Step(20, 0.05f);  // 1.0 s more
    EXPECT_EQ(c->n - base, 50);
    Time::SetTimeScale(0.5f);
    base = c->n;
    Step(20, 0.05f);  // 0.5 s scaled
    EXPECT_EQ(c->n - base, 25);
    Time::SetTimeScale(0.0f);
    base = c->n;
    Step(10, 0.05f);
    EXPECT_EQ(c->n - base, 0);
    EXPECT_FLOAT_EQ(Time::GetDeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::GetUnscaledDeltaTime(), 0.05f);
}

TEST_F(FrameOrderTest, ClocksAdvanceWithTheSimulatedDelta) {
    Step(4, 0.25f);
    EXPECT_EQ(Time::GetFrameCount(), 4);
    EXPECT_DOUBLE_EQ(Time::GetTimeAsDouble(), 1.0);
    Time::SetTimeScale(2.0f);
    Step(2, 0.25f);
    EXPECT_DOUBLE_EQ(Time::GetTimeAsDouble(), 2.0);
    EXPECT_DOUBLE_EQ(Time::GetUnscaledTimeAsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Time::GetRealtimeSinceStartupAsDouble(), 1.5);
    EXPECT_FLOAT_EQ(Time::GetDeltaTime(), 0.5f);
}

TEST_F(FrameOrderTest, PollersMayRemoveThemselvesAndPostsArriveFromOtherThreads) {
    int a = 0, b = 0;
    Engine::PollerId ida = 0;
    ida = GetEngine().AddPoller([&] {
        ++a;
        GetEngine().RemovePoller(ida);
    });
    GetEngine().AddPoller([&] { ++b; });
    Step(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);

    int posted = 0;
    std::thread t([&] {
        for (int i = 0; i < 100; ++i) GetEngine().PostToMainThread([&posted] { ++posted; });
    });
    t.join();
    EXPECT_EQ(posted, 0);  // only inside a frame
    Step();
    EXPECT_EQ(posted, 100);
}

TEST_F(FrameOrderTest, RunStopsOnQuitAndOnTheFrameLimit) {
    Application::SetTargetFrameRate(0);  // unpaced: keeps the test fast
    EXPECT_EQ(GetEngine().Run(5), 5);
    struct Quitter : SwitchableComponent {
        void Update() override {
            if (Time::GetFrameCount() == 8) Application::Quit();
        }
    };
    GameObject::Create("q")->AddComponent<Quitter>();
    EXPECT_EQ(GetEngine().Run(100), 3);  // frames 6, 7 and 8
    EXPECT_TRUE(Application::IsQuitting());
    EXPECT_EQ(GetEngine().Run(100), 0);
}

TEST_F(FrameOrderTest, RunPacesRealFramesAtTheTargetRate) {
    Application::SetTargetFrameRate(100);
    auto t0 = std::chrono::steady_clock::now();
    GetEngine().Run(6);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Five paced gaps of 10 ms at least; the upper side is not asserted (loaded machines).
    EXPECT_GE(elapsed, 0.045);
    EXPECT_GT(Time::GetRealtimeSinceStartup(), 0.04f);
}
