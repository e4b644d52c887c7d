#pragma once
// A fresh engine, settings and log for each test, a Lua manager on its own
// object, the launcher screens replaced by recorders, and helpers to place
// scripts in the writable folder or the shipped resources.

#include "engine/Resources.h"
#include "support/EngineHarness.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/CLuaManagerServices.h"
#include "system/lua/CLuaManager_lua.h"

#include <string>
#include <vector>

class LuaManagerFixture : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        log.SetQuiet(true);
        GlobalPath::ResetForTests();
        GameData::ResetForTests();
        DB::ResetForTests();
        CLuaManager::g_instance.reset();
        CLuaManagerServices::Reset();
        CLuaManagerServices& s = CLuaManagerServices::Get();
        s.bindList = [] { return script::BindList{{"CLuaManager", &RegisterCLuaManager}}; };
        s.setTransTxt = [this](const std::string& t) { trans.push_back(t); };
        s.showAlertUIError = [this](const std::string& t, const std::string& button) {
            alerts.push_back(t);
            alertButtons.push_back(button);
        };
        s.isCanHotfix = [this] { return canHotfix; };
        GlobalPath::is_lua_encry = false;
        mgr = CLuaManager::getInstance();
    }
    void TearDown() override {
        CLuaManager::g_instance.reset();
        CLuaManagerServices::Reset();
        GlobalPath::ResetForTests();
        DB::ResetForTests();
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
    std::string GlobalText(const char* name) {
        lua_State* L = mgr->m_LuaState;
        lua_getglobal(L, name);
        std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<nil>";
        lua_pop(L, 1);
        return v;
    }

    CLuaManager* mgr = nullptr;
    bool canHotfix = false;
    std::vector<std::string> trans;
    std::vector<std::string> alerts;
    std::vector<std::string> alertButtons;
};
