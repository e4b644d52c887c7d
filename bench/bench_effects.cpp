// The effects' hot paths, each beside a yardstick in the same run:
//  - 300 playing effects of 20 timed parts each, one engine frame, against a
//    flat loop that runs the same timeline arithmetic over 6,000 plain records;
//  - get / play / recycle cycles on a pool of one template with 500 effects in
//    use, with the heap allocations per cycle, against a free list of plain
//    indices doing the same hand-out and return.

#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "system/assets/CDefaultAssetManager.h"
#include "system/effects/CEfxManager.h"
#include "system/effects/EffectComponents.h"
#include "system/effects/EffectLayers.h"
#include "system/effects/Efx_TramsScale.h"
#include "system/effects/FXController.h"

namespace {

constexpr int kEffects = 300;
constexpr int kParts = 20;
constexpr float kDt = 1.0f / 32.0f;

void FreshEngine() {
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    RegisterEffectComponents();
    EffectLayers::Ensure();
    CEfxManager::g_instance.reset();
    CDefaultAssetManager::m_instance.reset();
    engine::GameObject::DontDestroyOnLoad(engine::GameObject::Create("Main Camera"));
}

// An effect root with kParts scale animators on children, looping with a
// long animated phase so every part updates every frame.
engine::Ref<engine::GameObject> MakeEffect(const std::string& name) {
    engine::Ref<engine::GameObject> root = engine::GameObject::Create(name);
    for (int p = 0; p < kParts; ++p) {
        engine::Ref<engine::GameObject> child = engine::GameObject::Create("part");
        child->GetTransform()->SetParent(root->GetTransform());
        engine::Ref<Efx_TramsScale> s = child->AddComponent<Efx_TramsScale>();
        s->modeType = BaseEffect::Loop;
        s->duration = 1e6f;
        s->from = {0, 0, 0};
        s->to = {1, 1, 1};
    }
    engine::Ref<FXController> fx = root->AddComponent<FXController>();
    fx->duration = 1e6f;
    fx->init();
    return root;
}

void BM_EffectFrame(benchmark::State& state) {
    FreshEngine();
    std::vector<engine::Ref<engine::GameObject>> roots;
    for (int i = 0; i < kEffects; ++i) {
        roots.push_back(MakeEffect("efx_bench"));
        engine::Ref<FXController> fx = roots.back()->GetComponent<FXController>();
        fx->efxOrder()->isForce = true;
        fx->play();
    }
    engine::Engine::Instance().Frame(kDt);  // starts every part
    engine::Engine::Instance().Frame(kDt);
    for (auto _ : state) engine::Engine::Instance().Frame(kDt);
    state.counters["parts"] = kEffects * kParts;
    roots.clear();
    FreshEngine();
}
BENCHMARK(BM_EffectFrame)->Unit(benchmark::kMillisecond);

// The yardstick: the same timeline steps on plain records.
struct FlatPart {
    float delay = 0, duration = 1e6f, delayBuf = 0, durationBuf = 0;
    bool started = false, playing = true;
    float from[3] = {0, 0, 0}, to[3] = {1, 1, 1}, scale[3] = {0, 0, 0};
};

void BM_EffectFrameFlatLoop(benchmark::State& state) {
    std::vector<FlatPart> parts(kEffects * kParts);
    for (auto _ : state) {
        for (FlatPart& p : parts) {
            if (!p.started) {
                p.delayBuf += kDt;
                if (p.delayBuf > p.delay) p.started = true;
                continue;
            }
            if (!p.playing) continue;
            p.durationBuf += kDt;
            if (p.durationBuf > p.duration) continue;
            const float f = std::clamp(p.durationBuf / p.duration, 0.0f, 1.0f);
            for (int k = 0; k < 3; ++k) p.scale[k] = p.to[k] * f + p.from[k] * (1 - f);
        }
        benchmark::DoNotOptimize(parts.data());
        benchmark::ClobberMemory();
    }
    state.counters["parts"] = kEffects * kParts;
}
BENCHMARK(BM_EffectFrameFlatLoop)->Unit(benchmark::kMillisecond);

void BM_PoolCycle(benchmark::State& state) {
    FreshEngine();
    CEfxManager* m = CEfxManager::getInstance();
    const std::string name = "efx_pool";
    // 500 in use, and one more in the free list for the cycles.
    std::vector<FXController*> inUse;
    for (int i = 0; i < 501; ++i) {
        engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
        engine::Ref<FXController> fx = go->AddComponent<FXController>();
        fx->duration = 1e6f;
        fx->init();
        m->Recycle(fx.get(), true);
    }
    for (int i = 0; i < 500; ++i) {
        FXController* fx = m->getEffect(name, nullptr, true);
        fx->efxOrder()->isForce = true;
        m->createAndPlay(fx);
        inUse.push_back(fx);
    }
    auto cycle = [&] {
        FXController* fx = m->getEffect(name, nullptr, true);
        fx->efxOrder()->isForce = true;
        m->createAndPlay(fx);
        fx->Recycle(true);
    };
    for (int i = 0; i < 100; ++i) cycle();  // settle the lists' capacities
    uint64_t cycles = 0;
    const uint64_t before = g_allocs.load();
    for (auto _ : state) {
        cycle();
        ++cycles;
    }
    state.counters["allocs_per_cycle"] = double(g_allocs.load() - before) / double(std::max<uint64_t>(1, cycles));
    state.counters["in_use"] = m->UseCount();
    FreshEngine();
}
BENCHMARK(BM_PoolCycle)->Iterations(10000);

void BM_PoolCycleFlatFreeList(benchmark::State& state) {
    std::vector<int> freeList(1, 500);
    std::vector<int> useSlot(501, -1);
    std::vector<int> useList(500);
    for (int i = 0; i < 500; ++i) {
        useList[size_t(i)] = i;
        useSlot[size_t(i)] = i;
    }
    uint64_t cycles = 0;
    const uint64_t before = g_allocs.load();
    for (auto _ : state) {
        const int e = freeList.back();
        freeList.pop_back();
        useSlot[size_t(e)] = int(useList.size());
        useList.push_back(e);
        benchmark::DoNotOptimize(useList.data());
        useList[size_t(useSlot[size_t(e)])] = useList.back();
        useList.pop_back();
        useSlot[size_t(e)] = -1;
        freeList.push_back(e);
        ++cycles;
    }
    state.counters["allocs_per_cycle"] = double(g_allocs.load() - before) / double(std::max<uint64_t>(1, cycles));
}
BENCHMARK(BM_PoolCycleFlatFreeList)->Iterations(10000);

}  // namespace

BENCHMARK_MAIN();
