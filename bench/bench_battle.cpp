// The combat display's per-frame work. Floating texts: 42 shown texts, each
// placed through two cameras and driven by three curves, beside the same
// curve and camera arithmetic on plain values (the yardstick). Damage
// pacing: 1,000 pending reports counted down, beside a bare loop over a
// queue of floats; and a tick of 1,000 pending reports that delivers one to
// the script function "battle_aoi.Damage" of a real Lua state, beside the
// same float loop plus one raw Lua C API call of a function held in the
// registry (the floor of one delivery).

#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "AllocCounter.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "system/effects/CBattleManager.h"
#include "system/effects/CFollowBlood.h"
#include "system/core/settings/GlobalPath.h"
#include "system/lua/CLuaManager.h"
#include "system/startup/SystemServices.h"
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

// A running Lua state whose battle_aoi.Damage counts what it receives, and
// a battle manager with 1,000 reports pending far in the future.
struct DeliveryRig {
    DeliveryRig() {
        Engine::Reset();
        folder = std::filesystem::temp_directory_path() / ("bench_battle_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "lua");
        std::ofstream(folder / "lua" / "main.lua") << R"(
got = 0
battle_aoi = {}
function battle_aoi.Damage(p) got = got + 1 end
function raw(p) got = got + 1 end
function main() end
)";
        Application::SetPersistentDataPath(folder.string());
        GlobalPath::is_lua_encry = false;
        InstallSystemServices();
        lua = CLuaManager::getInstance();
        lua->initLua("main");
        for (int i = 0; i < 300 && !lua->IsRunning(); ++i) Engine::Instance().Frame(1.0f / 30);
        if (!lua->IsRunning()) throw std::runtime_error("the Lua state did not start");
        host = GameObject::Create("host");
        bm = host->AddComponent<CBattleManager>();
        bm->m_maxPendingDamage = 2000;
        for (int i = 0; i < 1000; ++i) bm->SetDamageList(script::Value(i), 1e9f);
    }
    ~DeliveryRig() {
        bm.reset();
        host.reset();
        UninstallSystemServices();
        CLuaManager::g_instance.reset();
        Engine::Reset();
        std::filesystem::remove_all(folder);
    }
    double Got() {
        lua_getglobal(lua->m_LuaState, "got");
        const double n = lua_tonumber(lua->m_LuaState, -1);
        lua_pop(lua->m_LuaState, 1);
        return n;
    }
    std::filesystem::path folder;
    CLuaManager* lua = nullptr;
    Ref<GameObject> host;
    Ref<CBattleManager> bm;
};

// One frame: a report comes due among 1,000 pending and reaches the script.
void BM_DamagePacing1000_OneLuaDelivery(benchmark::State& state) {
    DeliveryRig rig;
    uint64_t allocs = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocs.load();
        rig.bm->SetDamageList(script::Value(7), -1e9f);  // due now, queued behind the 1,000
        benchmark::DoNotOptimize(rig.bm->UpdateDamage());
        allocs += g_allocs.load() - before;
        ++frames;
    }
    if (rig.Got() != double(frames)) state.SkipWithError("a report did not reach the script");
    state.counters["allocs_per_frame"] = double(allocs) / double(frames ? frames : 1);
}
BENCHMARK(BM_DamagePacing1000_OneLuaDelivery);

// The floor: the same countdown over 1,000 floats and one protected call of
// a function kept in the registry, with one number, through the raw C API.
void BM_DamagePacing1000_OneRawLuaCallYardstick(benchmark::State& state) {
    DeliveryRig rig;
    lua_State* L = rig.lua->m_LuaState;
    lua_getglobal(L, "raw");
    const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    std::deque<float> times(1000, 1e9f);
    uint64_t frames = 0;
    for (auto _ : state) {
        for (float& t : times) t -= 1.0f / 60;
        benchmark::DoNotOptimize(times.front());
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_pushinteger(L, 7);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
        ++frames;
    }
    luaL_unref(L, LUA_REGISTRYINDEX, fn);
    if (rig.Got() != double(frames)) state.SkipWithError("a call did not reach the script");
}
BENCHMARK(BM_DamagePacing1000_OneRawLuaCallYardstick);

}  // namespace

BENCHMARK_MAIN();
