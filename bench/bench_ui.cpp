// The UI layer's hot paths beside their yardsticks, in one run:
//   gateway        10,000 CMonUIManager::sendEvent + one late-frame delivery to a
//                  trivial HandleEvent vs 10,000 raw pcalls of the same function
//                  with a fresh three-field table each
//   value binding  10,000 TargetValue::setValue (label text, sprite width,
//                  local position) vs the same setters called from C++
// Ratios: compare the pairs' time per iteration.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "script/LuaServer.h"
#include "system/lua/CLuaManager.h"
#include "system/ui/CMonUIManager.h"
#include "system/ui/TargetValue.h"
#include "toolkit/UILabel.h"
#include "toolkit/UISprite.h"

#include <benchmark/benchmark.h>

void RegisterCMonUIManager_TEventData(lua_State*);

namespace {

constexpr int kEvents = 10000;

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
        mgr->m_LuaState = mgr->m_luaSvr->State();
        mgr->m_bBuild = true;
        L = mgr->m_LuaState;
        engine::Log::SetLogEnabled(false);
        RegisterCMonUIManager_TEventData(L);
        luaL_dostring(L, kScript);
        go = engine::GameObject::Create("ui_btn");
    }
    ~UIBench() {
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
            lua_createtable(L, 0, 3);
            lua_pushboolean(L, 1);  // stands for the target object
            lua_setfield(L, -2, "m_objTarget");
            lua_pushliteral(L, "buy");
            lua_setfield(L, -2, "m_strTargetKey");
            lua_pushliteral(L, "ui_btn");
            lua_setfield(L, -2, "m_strViewName");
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
    const script::Value texts[2] = {script::Value("gold 100"), script::Value("gold 200")};
    for (auto _ : state) {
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
        for (int i = 0; i < kBindings; i += 3) {
            w.label->SetText(texts[i & 1]);
            w.sprite->SetWidth(100 + (i & 7));
            w.root->GetTransform()->SetLocalPosition({static_cast<float>(i & 15), 0, 0});
        }
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
    engine::Engine::Reset();
}

}  // namespace

BENCHMARK(BM_Gateway10k_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gateway10k_RawPcalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueBinding10k_TargetValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueBinding10k_Direct)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
