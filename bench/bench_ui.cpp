// The UI layer's hot paths beside their yardsticks, in one run:
//   gateway        10,000 CMonUIManager::sendEvent + one late-frame delivery to a
//                  trivial HandleEvent vs 10,000 raw pcalls of the same function
//                  with a fresh three-field table each
//   value binding  10,000 TargetValue::setValue (label text, sprite width,
//                  local position) vs the same setters called from C++
//   view cycle     createUISync, closeUI and destoryUI of a 100-widget view
//                  from a bundle, then the frame that removes it, 1,000 times;
//                  live objects and resident memory before and after
// Ratios: compare the pairs' time per iteration.

#include "engine/Application.h"
#include "engine/BundleArchive.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "script/LuaServer.h"
#include "system/assets/CLoader/CLoaderManager.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/scene/CCamera.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/lua/CLuaManager.h"
#include "system/ui/CMonUIManager.h"
#include "system/ui/TargetValue.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/UIKit.h"
#include "toolkit/layout/UIViewRoot.h"
#include "toolkit/text/UILabel.h"
#include "toolkit/widgets/UISprite.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

// Measures three paths of the UI layer, each in a world built for it after an engine reset. The
// gateway pair runs on a UIBench, which gives the script manager a new Lua state whose HandleEvent
// only counts. The binding pair sets the same properties on the same kinds of widget, once by name
// and once directly. The view cycle writes a bundle into a temporary folder, points the loaders
// there, and opens and destroys the view over and over. Managers are process-wide singletons, so
// they are dropped by hand, before the engine is reset at the end.
void RegisterCMonUIManager_TEventData(lua_State*);

namespace {

constexpr int kEvents = 10000;

// Both gateway benchmarks end in this function. It does next to nothing, so the difference between
// them is the cost of getting there.
const char* kScript = R"(
    events = 0
    function HandleEvent(id, arg) events = events + 1 end
)";

class UIBench {
public:
    UIBench() {
        engine::Engine::Reset();
        mgr = CLuaManager::getInstance();
        mgr->m_luaSvr = std::make_unique<script::LuaServer>(false);
        // The manager owns the server, and the state pointer is borrowed from it, here and in L.
        // Both pointers are good only until CloseState in the destructor.
        mgr->m_LuaState = mgr->m_luaSvr->State();
        mgr->m_bBuild = true;
        L = mgr->m_LuaState;
        // Keeps log output out of the measured time.
        engine::Log::SetLogEnabled(false);
        RegisterCMonUIManager_TEventData(L);
        luaL_dostring(L, kScript);
        go = engine::GameObject::Create("ui_btn");
    }
    ~UIBench() {
        // Taken down from user to used: the UI manager, the object its events name, the Lua state,
        // and last the engine.
        CMonUIManager::g_instance.reset();
        go.reset();
        mgr->CloseState();
        engine::Engine::Reset();
    }
    CLuaManager* mgr;
    lua_State* L;
    engine::Ref<engine::GameObject> go;
};

void BM_Gateway10k_Ours(benchmark::State& state) {
    UIBench b;
    CMonUIManager& ui = *CMonUIManager::getInstance();
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) ui.sendEvent("UI_CLICK", b.go.get(), "buy", "ui_btn");
        // Part of the timed loop, so that delivery is counted too; otherwise sending alone would
        // be set against complete calls in the raw version.
        b.mgr->onUpdate();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_Gateway10k_RawPcalls(benchmark::State& state) {
    UIBench b;
    lua_State* L = b.L;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) {
            lua_getglobal(L, "HandleEvent");
            lua_pushliteral(L, "UI_CLICK");
            // Room for three named fields is reserved at once, so the table does not grow while
            // they are filled in. In the setfield calls, -2 is the table, as the value lies on top
            // of it.
            lua_createtable(L, 0, 3);
            lua_pushboolean(L, 1);  // stands for the target object
            lua_setfield(L, -2, "m_objTarget");
            lua_pushliteral(L, "buy");
            lua_setfield(L, -2, "m_strTargetKey");
            lua_pushliteral(L, "ui_btn");
            lua_setfield(L, -2, "m_strViewName");
            // Takes the function and its two arguments off the stack and asks for no results. A
            // failed call leaves one error message, which is popped so that the stack does not
            // grow over 10,000 calls.
            if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

constexpr int kBindings = 10000;

struct Widgets {
    Widgets() {
        root = engine::GameObject::Create("root");
        label = engine::GameObject::Create("label")->AddComponent<toolkit::UILabel>();
        sprite = engine::GameObject::Create("sprite")->AddComponent<toolkit::UISprite>();
    }
    engine::Ref<engine::GameObject> root;
    engine::Ref<toolkit::UILabel> label;
    engine::Ref<toolkit::UISprite> sprite;
};

void BM_ValueBinding10k_TargetValue(benchmark::State& state) {
    engine::Engine::Reset();
    engine::Log::SetLogEnabled(false);
    Widgets w;
    // Made once outside the loop, while widths and positions are wrapped in a script::Value on
    // each pass, so that wrapping is part of the measured cost.
    const script::Value texts[2] = {script::Value("gold 100"), script::Value("gold 200")};
    for (auto _ : state) {
        // Each pass sets three properties, hence the step of 3. As 3 is odd, i & 1, i & 7 and i &
        // 15 differ from one pass to the next (widths run 100, 103, 106, 101), so no setter is
        // given the value it already has.
        for (int i = 0; i < kBindings; i += 3) {
            TargetValue::setValue(w.label.get(), "UILabel", "text", texts[i & 1]);
            TargetValue::setValue(w.sprite.get(), "UISprite", "width", script::Value(100 + (i & 7)));
            TargetValue::setValue(w.root->GetTransform(), "Transform", "localPosition",
                                  script::Value::From(engine::Vector3(static_cast<float>(i & 15), 0, 0)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
    engine::Engine::Reset();
}

void BM_ValueBinding10k_Direct(benchmark::State& state) {
    engine::Engine::Reset();
    engine::Log::SetLogEnabled(false);
    Widgets w;
    const std::string texts[2] = {"gold 100", "gold 200"};
    for (auto _ : state) {
        // Runs through the same values in the same order as the version by name.
        for (int i = 0; i < kBindings; i += 3) {
            w.label->SetText(texts[i & 1]);
            w.sprite->SetWidth(100 + (i & 7));
            w.root->GetTransform()->SetLocalPosition({static_cast<float>(i & 15), 0, 0});
        }
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
    engine::Engine::Reset();
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    // The file counts in pages, and its second field is the resident part. With 4,096-byte pages,
    // 2,500 pages come to 10,000 KiB. If the file cannot be read, the result is 0.
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_ViewCycle100Widgets(benchmark::State& state) {
    namespace fs = std::filesystem;
    // The process id keeps two runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("bench_ui_" + std::to_string(::getpid()));
    engine::Engine::Reset();
    engine::RegisterEngineComponents();
    toolkit::RegisterToolkitComponents();
    engine::Log::SetLogEnabled(false);
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    fs::create_directories(dir / "w");
    fs::create_directories(dir / "r");
    fs::create_directories(dir / "res" / "txt");
    engine::Application::SetPersistentDataPath((dir / "w").string());
    engine::Application::SetStreamingAssetsPath((dir / "r").string());
    engine::Application::SetDataPath((dir / "r").string());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before GameData::Init runs.
    std::ofstream((dir / "res" / "txt" / "data_game.json").string())
        << R"({"packgeType":4,"bigVersion":1,"bundleVersionCode":"1"})";
    engine::Resources::SetRoot((dir / "res").string());
    GameData::ResetForTests();
    GlobalPath::ResetForTests();
    GameData::getInstance()->Init();
    // The pool, loader and UI managers are dropped only now that the new paths are set, so that
    // whatever is built next starts from them.
    CLoader::CPoolManager::ResetForTests();
    CLoader::CLoaderPath::ResetForTests();
    CLoaderManager::m_instance.reset();
    CLoader::CLoaderManager::m_instance.reset();
    CMonUIManager::g_instance.reset();
    {
        nlohmann::json kids = nlohmann::json::array();
        for (int i = 0; i < 100; ++i)
            kids.push_back({{"name", "ui_item" + std::to_string(i)},
                            {"components", {{{"type", "UIWidget"}, {"fields", {{"width", 40}, {"height", 20}}}}}}});
        engine::BundleWriter w("ui_list", engine::BundleKind::Asset);
        const int id = w.AddTemplate("ui_list", {{"name", "ui_list"}, {"children", kids}});
        w.SetMainAsset(id, engine::AssetKind::Template);
        std::string bytes, error;
        w.WriteMemory(bytes, error);
        // The bundle path is asked for after the persistent data path has been set, so the file
        // goes into the temporary folder.
        const fs::path file = fs::path(CLoader::CLoaderPath::GetABPathPersis()) / "ui_list.ab";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    engine::Ref<engine::GameObject> root = toolkit::UIKit::CreateUI(5, 720);
    root->GetComponent<toolkit::UIViewRoot>()->GetContainer("Container_Main");
    engine::Ref<engine::GameObject> camera = engine::GameObject::Create("Main Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<CCamera>();
    CMonUIManager& ui = *CMonUIManager::getInstance();
    int shownWithItems = 0;
    auto cycle = [&] {
        ui.createUISync("ui_list", "ui_list", "", "", "");
        // Finding the last of the hundred children shows that the view was built to the end. The
        // count includes the 20 warm-up rounds, so a full run gives 1,020.
        if (ui.getGameObject("ui_item99", "ui_list")) ++shownWithItems;
        ui.closeUI("ui_list", "", "");
        ui.destoryUI("ui_list", "", "");
        // Destroyed objects leave during this frame; without it, the views of earlier rounds would
        // still be there and the object count would climb.
        engine::Engine::Instance().Frame(1.0f / 30);
    };
    // Warm-up: the bundle read and the pools' first entries.
    for (int i = 0; i < 20; ++i) cycle();
    // The baseline is taken after the warm-up, so one-time loading does not count as growth.
    const size_t objectsBefore = engine::Engine::Instance().GetObjectCount();
    const long kibBefore = ResidentKiB();
    for (auto _ : state) cycle();
    // All counters are read before the teardown, which would hide anything left behind. Objects
    // before and after should match if each round cleans up after itself.
    state.counters["objects_before"] = static_cast<double>(objectsBefore);
    state.counters["objects_after"] = static_cast<double>(engine::Engine::Instance().GetObjectCount());
    state.counters["rss_growth_KiB"] = static_cast<double>(ResidentKiB() - kibBefore);
    state.counters["cycles_with_100_items"] = shownWithItems;
    state.counters["views_registered"] = static_cast<double>(ui.pools().size());
    CMonUIManager::g_instance.reset();
    camera.reset();
    root.reset();
    CLoaderManager::m_instance.reset();
    CLoader::CLoaderManager::m_instance.reset();
    CLoader::CPoolManager::ResetForTests();
    engine::Engine::Reset();
    // With an error code, remove_all does not throw, so a folder that cannot be deleted does not
    // fail the run.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

// Benchmarks run in the order they are registered, so this one measures resident memory before the
// others have enlarged the heap. The fixed count of 1,000 keeps the growth figures comparable
// between runs.
BENCHMARK(BM_ViewCycle100Widgets)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Gateway10k_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gateway10k_RawPcalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueBinding10k_TargetValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueBinding10k_Direct)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
