// Script errors are never silent: each one reaches the log as one error line
// with its traceback, wherever the scripts were entered from, and is counted
// for the client's exit status. A rebuild on the editor platform refuses
// calls while the new state builds instead of touching the closed one.

#include "LuaManagerFixture.h"
#include "engine/Application.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/core/scheduler/TimeManager_lua.h"

namespace {

using script::Value;

class ScriptErrorTest : public LuaManagerFixture {
protected:
    void SetUp() override {
        LuaManagerFixture::SetUp();
        CLuaManager::ResetScriptErrorCount();
        // Script errors are written even with the script log lines off.
        DB::IsActive = false;
    }
    int ErrorLines(std::string_view needle) const { return log.Count(engine::LogType::Error, needle); }
};

TEST_F(ScriptErrorTest, EveryEntryIntoTheScriptsLogsItsErrorWithTheTraceback) {
    services.bindList = [] {
        return script::BindList{{"CLuaManager", &RegisterCLuaManager}, {"TimeManager", &RegisterTimeManager}};
    };
    WriteScript("main", R"(
        function main() end
        function HandleSocketData(key, pkg) error("socket boom " .. key) end
        function Later() CLuaManager.getInstance():doTaskNextFrame(function() error("next frame boom") end) end
        function Tick() TimeManager.RunAfterFrame(1, function() error("scheduler boom") end, nil) end
        function HandleEvent(id) error("event boom " .. id) end
    )");
    TimeManager::EnsureInstance();
    ASSERT_TRUE(Build());
    ASSERT_EQ(CLuaManager::ScriptErrorCount(), 0);

    mgr->callFunction("HandleSocketData", {Value(101)});
    EXPECT_EQ(ErrorLines("socket boom 101"), 1);
    EXPECT_EQ(ErrorLines("stack traceback:"), 1);

    mgr->callLuaFunc("E1");
    Frame();
    EXPECT_EQ(ErrorLines("event boom E1"), 1);

    mgr->callFunction("Later");
    mgr->callFunction("Tick");
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(ErrorLines("next frame boom"), 1);
    EXPECT_EQ(ErrorLines("scheduler boom"), 1);
    EXPECT_EQ(ErrorLines("stack traceback:"), 4);
    EXPECT_EQ(CLuaManager::ScriptErrorCount(), 4);
}

TEST_F(ScriptErrorTest, MainScriptThatDoesNotLoadSaysSo) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"function main( x = 1 end", "error loading module 'main'"},
        {"error('top level boom') function main() end", "top level boom"},
    };
    for (const auto& c : cases) {
        log.Clear();
        WriteScript("main", c.text);
        mgr->initLua("main");
        ASSERT_TRUE(StepUntil([this] { return mgr->IsRunning(); }, 60));
        EXPECT_EQ(ErrorLines(c.says), 1) << c.text;
        EXPECT_EQ(ErrorLines("the main script \"main\" did not load or run"), 1) << c.text;
        EXPECT_EQ(log.Count("Can not find the lua function :main"), 0) << c.text;
    }
    EXPECT_EQ(CLuaManager::ScriptErrorCount(), 2);
}

TEST_F(ScriptErrorTest, EditorRebuildRefusesCallsUntilTheNewStateRuns) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    DB::IsActive = true;
    WriteScript("main", "function main() end function HandleEvent(id) got = id end");
    ASSERT_TRUE(Build());
    mgr->reInitLua();
    Step(1);  // the rebuild starts at the end of the frame
    EXPECT_EQ(mgr->m_LuaState, nullptr);
    EXPECT_FALSE(mgr->IsRunning());
    mgr->callFunction("HandleEvent", {Value(std::string("DIRECT"))});
    mgr->callLuaFunc("QUEUED");
    mgr->onUpdate();
    EXPECT_EQ(log.Count(engine::LogType::Warning, "m_luastate is null, callfunction returned;"), 2);
    ASSERT_TRUE(StepUntil([this] { return mgr->IsRunning(); }, 60));
    mgr->onUpdate();
    EXPECT_EQ(GlobalText("got"), "QUEUED");
}

}  // namespace
