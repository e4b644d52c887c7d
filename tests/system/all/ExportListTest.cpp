// The whole export list registered in one state: every entry runs without an
// error, each class is a global under its name, and the classes the scripts
// must not reach are absent.

#include "script/LuaServer.h"
#include "support/SystemState.h"
#include "system/all/BindCustom.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class ExportListTest : public support::SystemHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        log.SetQuiet(true);
        server = std::make_unique<script::LuaServer>(false);
        // Init is followed by ticks until IsRegistering turns false, so a test body starts only
        // once registration has finished.
        server->Init(BindCustom::GetBindList(), nullptr, nullptr);
        while (server->IsRegistering()) server->Tick(0);
    }
    void TearDown() override {
        // Reverse order of SetUp: the server goes while the harness it was built on is still up.
        server.reset();
        EngineHarness::TearDown();
    }
    // Walks a dotted name down from _G, so "A.B" reads A and then B inside it. rawget keeps
    // metatables from supplying a value or raising an error. A missing or non-table step gives
    // LUA_TNIL, and a final value of some other type gives LUA_TNONE, which satisfies neither
    // test.
    int GlobalType(const std::string& dotted) {
        lua_State* L = server->State();
        const std::string code =
            "local v = _G for part in string.gmatch(..., '[^.]+') do "
            "if type(v) ~= 'table' then return 'nil' end v = rawget(v, part) end return type(v)";
        luaL_loadstring(L, code.c_str());
        lua_pushstring(L, dotted.c_str());
        lua_call(L, 1, 1);
        // Copied before the pop, because Lua owns the characters and may free them once the value
        // leaves the stack.
        std::string t = lua_tostring(L, -1);
        lua_pop(L, 1);
        return t == "table" ? LUA_TTABLE : t == "nil" ? LUA_TNIL : LUA_TNONE;
    }
    std::unique_ptr<script::LuaServer> server;
};

TEST_F(ExportListTest, EveryEntryRegistersItsClass) {
    EXPECT_EQ(log.Count(engine::LogType::Error, "Lua export"), 0) << log.Dump();
    const script::BindList list = BindCustom::GetBindList();
    std::set<std::string> names;
    for (const script::BindEntry& e : list) {
        EXPECT_TRUE(names.insert(e.name).second) << "listed twice: " << e.name;
        EXPECT_EQ(GlobalType(e.name), LUA_TTABLE) << e.name;
    }
    // An empty or truncated list would pass the loop above.
    for (const char* known : {"CSendPoint", "GameData", "GlobalPath", "DB", "TimeManager", "CLuaManager"}) {
        EXPECT_EQ(names.count(known), 1u) << known;
    }
    // These names are checked whether or not the list holds them; registration must have left a
    // table for each.
    for (const char* engineType : {"GameObject", "Transform", "Vector3", "Quaternion", "Color", "Time", "RaycastHit"}) {
        EXPECT_EQ(GlobalType(engineType), LUA_TTABLE) << engineType;
    }
}

TEST_F(ExportListTest, ClassesOutsideTheListAreNotReachable) {
    for (const char* hidden : {"CMainwork", "CLogin", "CUpdatework", "CDontDestroy", "ServerConfig", "RoleData",
                               "UILuaCall", "CRayCastManager", "TargetValue", "CMonGrid", "CPoolManager",
                               "SDKInterface", "SDKPlatform", "AndroidUtil", "CSocket", "CNet"}) {
        EXPECT_EQ(GlobalType(hidden), LUA_TNIL) << hidden;
    }
}

}  // namespace
