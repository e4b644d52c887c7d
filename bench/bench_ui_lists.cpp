// The game's lists and touch input, each beside a bare yardstick:
// - a recycling list of 1,000 rows flung at 120 units a frame both ways
//   (time and heap allocations per moving frame) beside the same frames with
//   no rows;
// - a recycling list of 10,000 rows scrolled for 1,000 frames (time per frame
//   and heap allocations per frame once the chain is full, counted through
//   a replaced operator new) beside sliding a bare ring of 15 row numbers,
//   and beside the same frames with no rows (argument 0: what the engine's
//   frame and the moving scroll view cost without the list);
// - a wrap content of 8 items over 100 rows dragged for 600 frames beside
//   the same jump arithmetic on bare positions;
// - the joystick and the map press with a touch held for 1,000 frames beside
//   the bare distance and sector arithmetic of one held touch.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "system/core/scene/CCamera.h"
#include "system/startup/SystemServices.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/COnClick.h"
#include "system/ui/input/WorldInputServices.h"
#include "system/ui/widgets/CLoopScrollView.h"
#include "system/ui/widgets/UIWrapContent.h"
#include "toolkit/UIKit.h"
#include "toolkit/layout/UIPanel.h"
#include "toolkit/layout/UIScrollView.h"

#include "AllocCounter.h"

using engine::Ref;
using engine::Vector3;
using toolkit::UIKit;

namespace {

// A clipping 300 x 400 window with a vertical scroll view.
Ref<toolkit::UIScrollView> Window(engine::GameObject* root) {
    auto go = UIKit::AddChild(root);
    auto panel = go->AddComponent<toolkit::UIPanel>();
    panel->SetClipping(toolkit::UIPanel::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 300, 400});
    panel->SetClipSoftness({0, 0});
    auto view = go->AddComponent<toolkit::UIScrollView>();
    view->movement = toolkit::UIScrollView::Movement::Vertical;
    return view;
}

// A recycling list of 280x90 items 100 apart inside the window, pooled far
// off to the side.
Ref<CLoopScrollView> LoopList(engine::GameObject* root, const Ref<toolkit::UIScrollView>& view) {
    auto content = UIKit::AddChild(view->GetGameObject());
    auto holder = UIKit::AddChild(root);
    holder->GetTransform()->SetLocalPosition({5000, 0, 0});
    auto w = UIKit::AddWidget<toolkit::UIWidget>(holder.get());
    w->SetDimensions(280, 90);
    w->GetGameObject()->SetActive(false);
    auto listGo = engine::GameObject::Create("list");
    listGo->SetActive(false);
    auto list = listGo->AddComponent<CLoopScrollView>();
    list->itemPrefab = engine::Ref<engine::GameObject>(w->GetGameObject());
    list->scrollView = view;
    list->itemParent = content;
    list->poolParent = engine::Ref<engine::Transform>(holder->GetTransform());
    list->height = 100;
    list->itemStartPos = {0, 150, 0};
    listGo->SetActive(true);
    return list;
}

// A fling through 1,000 rows at 120 units a frame, down to the end and back:
// time per frame and heap allocations per moving frame; argument 0 moves the
// same window with no rows (the yardstick: engine frame and scroll view alone).
void BM_LoopScrollFling1000(benchmark::State& state) {
    engine::Engine::Reset();
    InstallSystemServices();
    auto root = UIKit::CreateUI(5);
    auto view = Window(root.get());
    Ref<CLoopScrollView> list = LoopList(root.get(), view);
    engine::Engine& e = engine::Engine::Instance();
    const float dt = 1 / 60.0f, speed = 120;
    const int frames = static_cast<int>(100 * 1000 / speed);
    double frameNs = 0;
    uint64_t allocs = 0, moving = 0;
    for (auto _ : state) {
        view->GetTransform()->SetLocalPosition(Vector3::zero());
        view->panel()->SetClipOffset({0, 0});
        list->Init(state.range(0), nullptr, nullptr);
        e.Frame(dt);
        for (int f = 0; f < 2 * frames; ++f) {
            const uint64_t a0 = g_allocs.load(std::memory_order_relaxed);
            const auto t0 = std::chrono::steady_clock::now();
            view->MoveRelative({0, f < frames ? speed : -speed, 0});
            e.Frame(dt);
            frameNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
            allocs += g_allocs.load(std::memory_order_relaxed) - a0;
            ++moving;
        }
    }
    state.counters["us_per_frame"] = moving ? frameNs / 1000.0 / static_cast<double>(moving) : 0;
    state.counters["allocs_per_moving_frame"] = moving ? static_cast<double>(allocs) / static_cast<double>(moving) : 0;
    state.counters["first_row"] = list->itemsList.empty() ? 0 : list->itemsList.front()->dataIndex;
    state.counters["clones"] = static_cast<double>(list->cloneCount());
    engine::Engine::Reset();
}
BENCHMARK(BM_LoopScrollFling1000)->Arg(1000)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LoopScrollView10000(benchmark::State& state) {
    engine::Engine::Reset();
    InstallSystemServices();
    auto root = UIKit::CreateUI(5);
    auto view = Window(root.get());
    auto content = UIKit::AddChild(view->GetGameObject());
    auto holder = UIKit::AddChild(root.get());
    holder->GetTransform()->SetLocalPosition({5000, 0, 0});
    auto w = UIKit::AddWidget<toolkit::UIWidget>(holder.get());
    w->SetDimensions(280, 90);
    w->GetGameObject()->SetActive(false);
    auto listGo = engine::GameObject::Create("list");
    listGo->SetActive(false);
    auto list = listGo->AddComponent<CLoopScrollView>();
    list->itemPrefab = engine::Ref<engine::GameObject>(w->GetGameObject());
    list->scrollView = view;
    list->itemParent = content;
    list->poolParent = engine::Ref<engine::Transform>(holder->GetTransform());
    list->height = 100;
    list->itemStartPos = {0, 150, 0};
    listGo->SetActive(true);
    engine::Engine& e = engine::Engine::Instance();
    const float dt = 1 / 60.0f;
    double frameNs = 0;
    uint64_t steadyAllocs = 0, steadyFrames = 0;
    for (auto _ : state) {
        view->GetTransform()->SetLocalPosition(Vector3::zero());
        view->panel()->SetClipOffset({0, 0});
        list->Init(state.range(0), nullptr, nullptr);
        e.Frame(dt);
        for (int f = 1; f <= 1000; ++f) {
            const uint64_t a0 = g_allocs.load(std::memory_order_relaxed);
            const auto t0 = std::chrono::steady_clock::now();
            view->MoveRelative({0, 40, 0});
            e.Frame(dt);
            frameNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
            if (f > 100) {
                steadyAllocs += g_allocs.load(std::memory_order_relaxed) - a0;
                ++steadyFrames;
            }
        }
    }
    state.counters["us_per_frame"] = frameNs / 1000.0 / (1000.0 * static_cast<double>(state.iterations()));
    state.counters["allocs_per_steady_frame"] =
        steadyFrames ? static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames) : 0;
    state.counters["last_row"] = list->itemsList.empty() ? 0 : list->itemsList.back()->dataIndex;
    state.counters["clones"] = static_cast<double>(list->cloneCount());
    engine::Engine::Reset();
}
BENCHMARK(BM_LoopScrollView10000)->Arg(10000)->Arg(0)->Unit(benchmark::kMillisecond);

// Yardstick: 1,000 frames of sliding a ring of 15 row numbers one row on
// whenever the window passes a row boundary.
void BM_BareRowRing(benchmark::State& state) {
    for (auto _ : state) {
        int ring[15];
        for (int i = 0; i < 15; ++i) ring[i] = i + 1;
        int first = 0;
        float offset = 0;
        for (int f = 0; f < 1000; ++f) {
            offset += 40;
            while (offset >= 100) {
                offset -= 100;
                ring[first] = ring[(first + 14) % 15] + 1;
                first = (first + 1) % 15;
            }
        }
        benchmark::DoNotOptimize(ring);
    }
}
BENCHMARK(BM_BareRowRing)->Unit(benchmark::kMillisecond);

void BM_WrapContent100Drag600(benchmark::State& state) {
    engine::Engine::Reset();
    InstallSystemServices();
    auto root = UIKit::CreateUI(5);
    auto view = Window(root.get());
    auto listGo = UIKit::AddChild(view->GetGameObject());
    listGo->GetTransform()->SetLocalPosition({0, 155, 0});
    for (int i = 0; i < 8; ++i) UIKit::AddWidget<toolkit::UIWidget>(listGo.get())->SetDimensions(280, 90);
    auto wrap = listGo->AddComponent<UIWrapContent>();
    wrap->maxIndex = 100;
    int filled = 0;
    wrap->onInitializeItem = [&](engine::GameObject*, int, int, bool) { ++filled; };
    engine::Engine& e = engine::Engine::Instance();
    const float dt = 1 / 60.0f;
    e.Frame(dt);
    double frameNs = 0;
    for (auto _ : state) {
        for (int f = 0; f < 600; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            // Down for the first half, back up for the second.
            view->MoveRelative({0, f < 300 ? 30.0f : -30.0f, 0});
            e.Frame(dt);
            frameNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    state.counters["us_per_frame"] = frameNs / 1000.0 / (600.0 * static_cast<double>(state.iterations()));
    state.counters["fills_per_frame"] = static_cast<double>(filled) / (600.0 * static_cast<double>(state.iterations()));
    engine::Engine::Reset();
}
BENCHMARK(BM_WrapContent100Drag600)->Unit(benchmark::kMillisecond);

// Yardstick: the same jumps on 8 bare positions.
void BM_BareWrapJumps(benchmark::State& state) {
    for (auto _ : state) {
        float pos[8];
        for (int i = 0; i < 8; ++i) pos[i] = -100.0f * i;
        float centre = -155;
        int jumps = 0;
        for (int f = 0; f < 600; ++f) {
            centre += f < 300 ? -30.0f : 30.0f;
            for (float& p : pos) {
                const float d = p - centre;
                if (d > 400) p -= 800, ++jumps;
                if (d < -400) p += 800, ++jumps;
            }
        }
        benchmark::DoNotOptimize(jumps);
    }
}
BENCHMARK(BM_BareWrapJumps)->Unit(benchmark::kMillisecond);

// A world with a walking local player's avatar and one touch held east.
struct HeldTouchWorld final : WorldInputServices {
    bool first = true;
    bool DeviceInputDown(int) override { return std::exchange(first, false); }
    bool DeviceInputUp(int) override { return false; }
    Vector3 DeviceInputPosition() override { return {740, 360, 0}; }
    bool GetMyselfAvatar(Vector3* p, bool* stopped) override {
        *p = {10.5f, 0, 10.5f};
        *stopped = false;
        return true;
    }
    uint64_t ChainMyselfMoveComplete(std::function<void()>) override { return 0; }
    void CancelMyselfMoveComplete(uint64_t) override {}
    bool IsCanMovePoint(Vector3, Vector3) override { return true; }
    bool Raycast(const engine::Ray&, float, int32_t, engine::RaycastHit*) override { return false; }
};

void BM_JoystickAndMapPressHeld1000(benchmark::State& state) {
    engine::Engine::Reset();
    InstallSystemServices();
    HeldTouchWorld world;
    WorldInputServices* before = WorldInputServices::Install(&world);
    auto root = UIKit::CreateUI(5);
    root->SetName("UI Root");
    auto camera = engine::GameObject::Create("Main Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<CCamera>();
    auto base = UIKit::AddChild(root.get());
    auto joy = base->AddComponent<CJoySystem>();
    joy->m_gJoy = base;
    joy->m_gJoyPoint = UIKit::AddChild(base.get());
    auto click = engine::GameObject::Create("map")->AddComponent<COnClick>();
    click->SetActive(true);
    engine::Touch t;
    t.position = {700, 360};
    t.phase = engine::TouchPhase::Stationary;
    engine::Input::InjectTouch(t);
    engine::Engine& e = engine::Engine::Instance();
    const float dt = 1 / 60.0f;
    e.Frame(dt);
    double frameNs = 0;
    for (auto _ : state) {
        for (int f = 0; f < 1000; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            e.Frame(dt);
            frameNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    state.counters["us_per_frame"] = frameNs / 1000.0 / (1000.0 * static_cast<double>(state.iterations()));
    state.counters["map_pressed"] = click->IsPress();
    WorldInputServices::Install(before);
    COnClick::g_Instance.reset();
    CJoySystem::g_instance.reset();
    engine::Engine::Reset();
}
BENCHMARK(BM_JoystickAndMapPressHeld1000)->Unit(benchmark::kMillisecond);

// Yardstick: per frame one distance test and the sector of the direction.
void BM_BareHeldTouch(benchmark::State& state) {
    for (auto _ : state) {
        int sectors = 0;
        for (int f = 0; f < 1000; ++f) {
            const float dx = 100.0f + static_cast<float>(f % 3), dy = 0;
            if (std::sqrt(dx * dx + dy * dy) <= 512)
                sectors += static_cast<int>(std::lround(std::atan2(dy, dx) / (3.14159265f / 4)));
        }
        benchmark::DoNotOptimize(sectors);
    }
}
BENCHMARK(BM_BareHeldTouch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
