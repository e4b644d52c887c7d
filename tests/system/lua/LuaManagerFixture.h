#pragma once
// A fresh engine, settings and log for each test, a Lua manager on its own
// object, the launcher screens replaced by recorders, and helpers to place
// scripts in the writable folder or the shipped resources.

#include "engine/Resources.h"
#include "support/SystemState.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/CLuaManagerServices.h"
#include "system/lua/CLuaManager_lua.h"

#include <functional>
#include <string>
#include <vector>

#include "support/CoreTestServices.h"

// The Lua bridge's upward services as recorders: the export list a test
// chooses, the launcher's transition text and error alert.
struct LuaTestServices final : CLuaManagerServices {
    std::function<script::BindList()> bindList = [] { return script::BindList{{"CLuaManager", &RegisterCLuaManager}}; };
    bool canHotfix = false;
    std::vector<std::string> trans;
    std::vector<std::string> alerts;
    std::vector<std::string> alertButtons;

    script::BindList GetBindList() override { return bindList(); }
    bool IsCanHotfix() override { return canHotfix; }
    void SetTransTxt(const std::string& text) override { trans.push_back(text); }
    void ShowAlertUIError(const std::string& text, const std::string& button) override {
        alerts.push_back(text);
        alertButtons.push_back(button);
    }
};

class LuaManagerFixture : public support::SystemHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        log.SetQuiet(true);
        m_previousServices = CLuaManagerServices::Install(&services);
        GlobalPath::is_lua_encry = false;
        mgr = CLuaManager::getInstance();
    }
    void TearDown() override {
        // The manager goes while the services it was built with are installed.
        CLuaManager::g_instance.reset();
        CLuaManagerServices::Install(m_previousServices);
        EngineHarness::TearDown();
    }

    // A plain script file in the writable script folder.
    void WriteScript(const std::string& module, const std::string& text) {
        std::string path = module;
        for (char& c : path) {
            if (c == '.') c = '/';
        }
        writable.Write("lua/" + path + ".lua", text);
    }
    // Builds the state with `main` and runs frames until it runs.
    bool Build(const std::string& main = "main") {
        mgr->initLua(main);
        return StepUntil([this] { return mgr->IsRunning(); }, 60);
    }
    // One frame, then the late-frame delivery the per-frame driver makes.
    void Frame() {
        Step(1);
        mgr->onUpdate();
    }
    double Global(const char* name) {
        lua_State* L = mgr->m_LuaState;
        lua_getglobal(L, name);
        double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    // The strings of the global array `name`, which is then emptied (scripts
    // append what they saw; a test takes it in steps).
    std::vector<std::string> TakeStrings(const char* name) {
        std::vector<std::string> out;
        lua_State* L = mgr->m_LuaState;
        lua_getglobal(L, name);
        for (int i = 1; lua_istable(L, -1); ++i) {
            lua_rawgeti(L, -1, i);
            if (!lua_isstring(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            out.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        lua_newtable(L);
        lua_setglobal(L, name);
        return out;
    }
    std::string GlobalText(const char* name) {
        lua_State* L = mgr->m_LuaState;
        lua_getglobal(L, name);
        std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<nil>";
        lua_pop(L, 1);
        return v;
    }

    support::CoreTestServices coreServices;
    LuaTestServices services;
    CLuaManager* mgr = nullptr;
    bool& canHotfix = services.canHotfix;
    std::vector<std::string>& trans = services.trans;
    std::vector<std::string>& alerts = services.alerts;
    std::vector<std::string>& alertButtons = services.alertButtons;

private:
    CLuaManagerServices* m_previousServices = nullptr;
};
