// The combat display's per-frame work. Floating texts: 42 shown texts, each
// placed through two cameras and driven by three curves, beside the same
// curve and camera arithmetic on plain values (the yardstick). Damage
// pacing: 1,000 pending reports counted down, beside a bare loop over a
// queue of floats.

#include <benchmark/benchmark.h>

#include <deque>

#include "AllocCounter.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "system/effects/CBattleManager.h"
#include "system/effects/CFollowBlood.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/text/UILabel.h"

using namespace engine;

namespace {

constexpr int kTexts = 42;

AnimationCurve ThreeKeys(float a, float b, float c) {
    return AnimationCurve({Keyframe(0, a, 0, 1), Keyframe(0.5f, b, 1, -1), Keyframe(1e6f, c, 0, 0)});
}

struct TextScene {
    Ref<GameObject> cam, ui, root, clone, target;
    Ref<CFollowBlood> fb;
    TextScene() {
        Engine::Reset();
        Engine::Instance().Frame(1.0f / 60);
        cam = GameObject::Create("Main Camera");
        Ref<Camera> main = cam->AddComponent<Camera>();
        ui = GameObject::Create("UI Camera");
        Ref<Camera> uic = ui->AddComponent<Camera>();
        uic->SetOrthographic(true);
        uic->SetOrthographicSize(1);
        clone = GameObject::Create("ui_blood");
        clone->AddComponent<toolkit::UILabel>();
        root = GameObject::Create("ui_float_battle");
        root->AddComponent<toolkit::UIPanel>();
        fb = root->AddComponent<CFollowBlood>();
        fb->gameCamera = main;
        fb->uiCamera = uic;
        fb->mFollowClone = clone;
        fb->followContainer = Ref<Transform>(root->GetTransform());
        fb->maxCount = 100;
        fb->InitCurve(ThreeKeys(0, 1, 0), ThreeKeys(0, 1, 0), ThreeKeys(0, 1, 0), ThreeKeys(1, 0.5f, 0),
                      ThreeKeys(1, 0.5f, 0), ThreeKeys(1, 0.5f, 0), ThreeKeys(1, 2, 1), ThreeKeys(1, 2, 1),
                      ThreeKeys(1, 2, 1));
        fb->InitPause({}, {}, {});
        target = GameObject::Create("target");
        target->GetTransform()->SetPosition({1, 1, 10});
        CFollowBlood::AddParam p;
        p.startTransform = Ref<Transform>(target->GetTransform());
        p.fontName = "font";
        p.text = "12345";
        p.offsetXmin = 58;
        p.offsetXmax = 98;
        p.offsetYmin = 63;
        p.offsetYmax = 111;
        for (int i = 0; i < kTexts; ++i) {
            p.isSelf = i % 3;
            fb->Add(p);
        }
        // One promotion a frame: after these every text is shown.
        for (int i = 0; i < kTexts; ++i) Engine::Instance().Frame(1.0f / 60);
    }
    ~TextScene() { Engine::Reset(); }
};

void BM_FloatingTexts42(benchmark::State& state) {
    TextScene s;
    if (s.fb->mUsingList.size() != size_t(kTexts)) state.SkipWithError("not every text is shown");
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocs.load();
        s.fb->Update();
        allocs += g_allocs.load() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
}
BENCHMARK(BM_FloatingTexts42);

// The yardstick: the same three curve evaluations and the two camera
// conversions per text, written into plain values.
void BM_FloatingTexts42_PlainValuesYardstick(benchmark::State& state) {
    TextScene s;
    struct Plain {
        float time = 0, x = 0, y = 0, alpha = 0, scale = 0;
    };
    std::vector<Plain> texts(kTexts);
    const AnimationCurve off = ThreeKeys(0, 1, 0), alpha = ThreeKeys(1, 0.5f, 0), scale = ThreeKeys(1, 2, 1);
    Camera* main = s.fb->gameCamera.get();
    Camera* uic = s.fb->uiCamera.get();
    const Vector3 p = s.target->GetTransform()->GetPosition();
    for (auto _ : state) {
        for (Plain& t : texts) {
            t.time += 1.0f / 60;
            const Vector3 w = uic->ViewportToWorldPoint(main->WorldToViewportPoint(p));
            t.x = w.x + 70 * t.time;
            t.y = w.y + 80 * off.Evaluate(t.time);
            t.alpha = alpha.Evaluate(t.time);
            t.scale = std::max(scale.Evaluate(t.time), 0.001f);
        }
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(BM_FloatingTexts42_PlainValuesYardstick);

void BM_DamagePacing1000Pending(benchmark::State& state) {
    Engine::Reset();
    Engine::Instance().Frame(1.0f / 60);
    Ref<GameObject> host = GameObject::Create("host");
    Ref<CBattleManager> bm = host->AddComponent<CBattleManager>();
    for (int i = 0; i < 1000; ++i) bm->SetDamageList(script::Value(i), 1e9f);
    bm->m_maxPendingDamage = 2000;
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocs.load();
        benchmark::DoNotOptimize(bm->UpdateDamage());
        allocs += g_allocs.load() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
    bm.reset();
    host.reset();
    Engine::Reset();
}
BENCHMARK(BM_DamagePacing1000Pending);

void BM_DamagePacing1000_FloatQueueYardstick(benchmark::State& state) {
    std::deque<float> times(1000, 1e9f);
    for (auto _ : state) {
        for (float& t : times) t -= 1.0f / 60;
        benchmark::DoNotOptimize(times.front());
    }
}
BENCHMARK(BM_DamagePacing1000_FloatQueueYardstick);

}  // namespace

BENCHMARK_MAIN();
