#pragma once
// A Lua manager with the view manager's exports, a UI root named "UI Root"
// with its five containers on layer 5 (found by the scene-object holder),
// the toolkit's event host installed, and view bundles written into the
// loader's local folder. HandleEvent records "id|key|view|target".

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/AssetBundle.h"
#include "engine/BundleArchive.h"
#include "engine/Input.h"
#include "engine/LayerNames.h"
#include "system/assets/CLoader/CLoaderManager.h"
#include "system/assets/CLoader/CLoaderPath.h"
#include "system/assets/CLoader/CPoolManager.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/scene/CCamera.h"
#include "system/lua/LuaManagerFixture.h"
#include "system/ui/CMonUIManager.h"
#include "system/ui/CUIEventHost.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/UIKit.h"
#include "toolkit/input/UICamera.h"
#include "toolkit/layout/UIViewRoot.h"

void RegisterCMonUIManager(lua_State*);
void RegisterCMonUIManager_TEventData(lua_State*);

namespace uitest {

class UIFixture : public LuaManagerFixture {
protected:
    static constexpr int kLayer = 5;
    void SetUp() override {
        LuaManagerFixture::SetUp();
        toolkit::RegisterToolkitComponents();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        root = toolkit::UIKit::CreateUI(kLayer, 720);
        root->SetName("UI Root");
        for (const char* c :
             {"Container_Game", "Container_Main", "Container_Alert", "Container_Float", "Container_Mask"})
            root->GetComponent<toolkit::UIViewRoot>()->GetContainer(c);
        camera = engine::GameObject::Create("Main Camera");
        camera->AddComponent<engine::Camera>();
        camera->AddComponent<CCamera>();
        previousHost = toolkit::UIEventHost::Install(&CUIEventHost::Instance());
        services.bindList = [] {
            return script::BindList{{"CLuaManager", &RegisterCLuaManager},
                                    {"CMonUIManager", &RegisterCMonUIManager},
                                    {"CMonUIManager.TEventData", &RegisterCMonUIManager_TEventData}};
        };
    }
    void TearDown() override {
        toolkit::UIEventHost::Install(previousHost);
        camera.reset();
        root.reset();
        LuaManagerFixture::TearDown();
    }

    // Builds the state with a recording HandleEvent and `extra` script text.
    void BuildWith(const std::string& extra = "") {
        WriteScript("main", R"(
events = {}
function main() end
function HandleEvent(id, d)
  local t = d.m_objTarget
  events[#events + 1] = id .. "|" .. tostring(d.m_strTargetKey) .. "|" .. tostring(d.m_strViewName) .. "|" ..
                        (t and t.name or "nil")
end
)" + extra);
        ASSERT_TRUE(Build());
    }
    // The recorded events, joined by "; ", and cleared.
    std::string Events() {
        lua_State* L = mgr->m_LuaState;
        std::string out;
        lua_getglobal(L, "events");
        const int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            out += (out.empty() ? "" : "; ") + std::string(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        luaL_dostring(L, "events = {}");
        return out;
    }
    void Run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(mgr->m_LuaState, code.c_str()), 0) << lua_tostring(mgr->m_LuaState, -1);
    }

    // A bundle "<name>.ab" whose main asset is the template document.
    void PutView(const std::string& name, const nlohmann::json& doc) {
        engine::BundleWriter w(name, engine::BundleKind::Asset);
        int id = w.AddTemplate(name, doc);
        w.SetMainAsset(id, engine::AssetKind::Template);
        std::string bytes, error;
        ASSERT_TRUE(w.WriteMemory(bytes, error)) << error;
        const std::string path = CLoader::CLoaderPath::GetABPathPersis() + name + ".ab";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    CMonUIManager& ui() { return *CMonUIManager::getInstance(); }
    engine::Transform* Container(const char* name) { return root->GetTransform()->Find(name); }
    // Frames (with the late-frame delivery) until pred or a real-time cap:
    // bundle reads finish on other threads.
    template <typename Pred>
    bool FramesUntil(Pred pred, int maxMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    engine::Ref<engine::GameObject> root, camera;
    toolkit::UIEventHost* previousHost = nullptr;
};

}  // namespace uitest
