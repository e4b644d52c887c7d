// The developer tools' hot paths, each beside its yardstick in the same run:
//  - the scene grid's sampling of 40,000 cells (200 x 200, half of them on
//    walkable ground, so at most two rays a cell) in one frame, against the
//    same rays cast in a plain loop;
//  - one frame of the frame-rate monitor with its overlay and record panel
//    on, with record lists of 0, 1,000 and 10,000 lines: the cost must not
//    grow with the list.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/Application.h"
#include "engine/BoxCollider.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LayerNames.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GlobalPath.h"
#include "system/lua/CLuaManager.h"
#include "system/tools/GameProfiler.h"
#include "system/tools/SceneGridDrawer.h"

namespace {

using engine::Vector3;

constexpr int kMonsterArea = 10, kMap = 11;

void FreshEngine() {
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    engine::LayerNames::SetLayerName(kMonsterArea, "monsterArea");
    engine::LayerNames::SetLayerName(kMap, "Map");
    GlobalPath::ResetForTests();
}

void Ground(int layer, float x0, float z0, float x1, float z1, float top) {
    auto go = engine::GameObject::Create("ground");
    go->SetLayer(layer);
    go->GetTransform()->SetPosition({(x0 + x1) / 2, top - 0.5f, (z0 + z1) / 2});
    go->AddComponent<engine::BoxCollider>()->SetSize({x1 - x0, 1, z1 - z0});
}

// A 200 x 200 map: ground everywhere in 400 tiles of 10 x 10, and walkable
// ground over the half with x < 100, in 200 tiles of its own.
void BuildWorld() {
    FreshEngine();
    for (int x = 0; x < 200; x += 10)
        for (int z = 0; z < 200; z += 10) {
            Ground(kMap, float(x), float(z), float(x + 10), float(z + 10), 0);
            if (x < 100) Ground(kMonsterArea, float(x), float(z), float(x + 10), float(z + 10), 1);
        }
}

void BM_SceneGridSample(benchmark::State& state) {
    BuildWorld();
    auto drawer = engine::GameObject::Create("grid")->AddComponent<SceneGridDrawer>();
    drawer->radius = 200;
    engine::Engine::Instance().Frame(1.0f / 30);  // starts: the first sampling
    for (auto _ : state) {
        drawer->Sample();
        benchmark::DoNotOptimize(drawer->m_gridWalkble.data());
    }
    state.counters["cells"] = 40000;
    state.SetItemsProcessed(state.iterations() * 40000);
}
BENCHMARK(BM_SceneGridSample)->Unit(benchmark::kMillisecond);

// Yardstick: the same rays, the results kept in plain arrays.
void BM_SceneGridPlainRays(benchmark::State& state) {
    BuildWorld();
    engine::Engine::Instance().Frame(1.0f / 30);
    std::vector<int> walk(40000);
    std::vector<float> height(40000);
    const int32_t walkable = 1 << kMonsterArea, ground = 1 << kMap;
    engine::RaycastHit hit;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            for (int j = 0; j < 200; ++j) {
                const Vector3 from(float(i) + 0.5f, 50, float(j) + 0.5f);
                const size_t k = size_t(i) * 200 + size_t(j);
                if (engine::Physics::Raycast(from, {0, -1, 0}, &hit, 200, walkable)) {
                    walk[k] = 1;
                    height[k] = hit.point.y;
                } else {
                    walk[k] = engine::Physics::Raycast(from, {0, -1, 0}, nullptr, 200, ground) ? 0 : -1;
                    height[k] = 0;
                }
            }
        benchmark::DoNotOptimize(walk.data());
    }
    state.SetItemsProcessed(state.iterations() * 40000);
}
BENCHMARK(BM_SceneGridPlainRays)->Unit(benchmark::kMillisecond);

// One frame of the monitor (its counter, the overlay and the record panel)
// with a record list of range(0) lines.
void BM_ProfilerFrame(benchmark::State& state) {
    FreshEngine();
    engine::Log::SetLogEnabled(false);
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    auto profiler = engine::GameObject::Create("profiler")->AddComponent<GameProfiler>();
    profiler->LOG_LIST_MAX = 10000;
    engine::Engine::Instance().Frame(1.0f / 30);
    // Records of low samples, one a two-second frame; the file's folder is
    // missing, so nothing is written and the list alone grows.
    profiler->LOG_FILE_PATH = engine::Application::GetPersistentDataPath() + "/missing-folder/log.txt";
    profiler->isStartListener = true;
    profiler->isOpenRecord = true;
    profiler->isEnergyCons = true;  // no script calls
    while (profiler->LogList().size() < static_cast<size_t>(state.range(0))) engine::Engine::Instance().Frame(2.0f);
    profiler->isOpenGUI = true;
    // Frames of 1/1024 s: a sample only every 1024 frames.
    for (auto _ : state) engine::Engine::Instance().Frame(1.0f / 1024);
    state.counters["lines"] = static_cast<double>(profiler->LogList().size());
    engine::Log::SetLogEnabled(true);
}
BENCHMARK(BM_ProfilerFrame)->Arg(0)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
