// The Lua state manager's life cycle and the calls into Lua: build over
// frames with the launcher texts, refusals while no state runs, rebuild,
// error hook filtering by package type, next-frame tasks, the three outcomes
// of calls by name, and the results of callFunctionByName.

#include "LuaManagerFixture.h"
#include "support/Installed.h"
#include "system/core/report/ErrorUpload.h"
#include "script/Class.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace {

using script::Value;

// Drives the manager through whole builds against a fresh engine, then reads the outcome from Lua
// globals, the captured log and the recorded launcher calls. Most cases follow one path: write a
// main script to the writable folder, call Build, which steps frames until IsRunning turns true,
// then call into Lua and inspect what the script stored. Scripts must be written before the build
// starts, since main is loaded by it. Closing, rebuilding and destroying take effect only as
// frames pass, so those cases step the engine between the request and the check.
class LuaManagerTest : public LuaManagerFixture {};

// Calls initLua directly instead of Build to look at the moment in between: the build is flagged
// and the script name stored, yet the state does not count as running until frames have been
// stepped.
TEST_F(LuaManagerTest, BuildRunsMainScriptThenMainWithLauncherTexts) {
    canHotfix = true;
    WriteScript("main", "loaded = 1; function main() mainRan = (mainRan or 0) + 1 end");
    mgr->initLua("main");
    EXPECT_TRUE(mgr->m_bBuild);
    EXPECT_EQ(mgr->m_strLua, "main");
    EXPECT_FALSE(mgr->IsRunning());
    ASSERT_TRUE(StepUntil([this] { return mgr->IsRunning(); }, 60));
    EXPECT_EQ(Global("loaded"), 1);
    EXPECT_EQ(Global("mainRan"), 1);
    // Three entries are the least that the checks below need: the first, the last but one, and the
    // last. With fewer, the size() - 2 index could wrap around or land on the first text.
    ASSERT_GE(trans.size(), 3u);
    EXPECT_EQ(trans.front(), "正在进入游戏中......0%");
    EXPECT_EQ(trans[trans.size() - 2], "正在进入游戏中......100%");
    EXPECT_EQ(trans.back(), "载入游戏完毕，获取服务器列表中，请耐心等待......");
    EXPECT_TRUE(engine::GameObject::Find("LuaHost"));
}

// canHotfix stays at the recorder's default of false here. The launcher is still called, only with
// empty strings, and the final check that trans is not empty keeps the loop from passing without
// having compared anything.
TEST_F(LuaManagerTest, TextsAreEmptyWhenNoHotUpdateRuns) {
    WriteScript("main", "function main() end");
    ASSERT_TRUE(Build());
    for (const std::string& t : trans) EXPECT_EQ(t, "");
    EXPECT_FALSE(trans.empty());
}

TEST_F(LuaManagerTest, CallsAreRefusedUntilTheBuildCompletes) {
    WriteScript("main", "function main() end function f() hit = true end");
    mgr->callFunction("f");
    EXPECT_EQ(log.Count(engine::LogType::Warning, "m_luastate is null, callfunction returned;"), 1);
    mgr->initLua("main");
    // initLua only starts the build, so a call made right after it is refused like one made before
    // it. Each refused call logs one warning: one before initLua plus these two gives the count of
    // 3.
    mgr->callFunction("f");
    EXPECT_TRUE(mgr->callFunctionByName("f").IsNone());
    EXPECT_EQ(log.Count(engine::LogType::Warning, "m_luastate is null, callfunction returned;"), 3);
    EXPECT_EQ(mgr->GetMemory(), 0);
    ASSERT_TRUE(StepUntil([this] { return mgr->IsRunning(); }, 60));
    mgr->callFunction("f");
    // The flag is read by hand because it is a boolean: the fixture's Global goes through
    // lua_tonumber, which gives 0 for true as well as for nil.
    lua_getglobal(mgr->m_LuaState, "hit");
    EXPECT_TRUE(lua_toboolean(mgr->m_LuaState, -1));
    lua_pop(mgr->m_LuaState, 1);
    EXPECT_GT(mgr->GetMemory(), 0);
}

// Follows a reference and a queued event across a rebuild. The reference belongs to the old state
// and must be refused once that state closes, while the event sits in the manager's own queue and
// must be delivered by the new state.
TEST_F(LuaManagerTest, RebuildKeepsMainScriptAndQueuedEventsAndRefusesOldReferences) {
    WriteScript("main", R"(
        builds = (builds or 0) + 1
        got = {}
        function main() end
        function HandleEvent(id, arg) got[#got + 1] = id end
        keep = {}
    )");
    ASSERT_TRUE(Build());
    lua_getglobal(mgr->m_LuaState, "keep");
    script::LuaRef old = script::LuaRef::Pop(mgr->m_LuaState);
    lua_State* first = mgr->m_LuaState;
    ASSERT_TRUE(old.IsValid());

    mgr->reInitLua();
    EXPECT_TRUE(mgr->IsRunning());  // closed at the end of this frame
    Step(1);
    EXPECT_FALSE(mgr->IsRunning());
    EXPECT_TRUE(old.IsRefused());
    mgr->callLuaFunc("DURING_REBUILD", Value(5));
    mgr->onUpdate();  // no state: kept, not consumed
    EXPECT_EQ(mgr->m_lstUILuaCall.size(), 1u);
    ASSERT_TRUE(StepUntil([this] { return mgr->IsRunning(); }, 60));
    (void)first;  // the new state may reuse the old one's memory; references tell them apart
    EXPECT_EQ(mgr->m_strLua, "main");
    // The script adds one to any earlier value of builds, so globals carried over from the first
    // state would make this 2.
    EXPECT_EQ(Global("builds"), 1);  // nothing of the old state's globals survives
    // Stepping frames until the state runs has not delivered the event; this explicit call is the
    // delivery pass that fills got.
    mgr->onUpdate();
    lua_State* L = mgr->m_LuaState;
    lua_getglobal(L, "got");
    lua_rawgeti(L, -1, 1);
    EXPECT_STREQ(lua_tostring(L, -1), "DURING_REBUILD");
    lua_pop(L, 2);
}

TEST_F(LuaManagerTest, ScriptsAskForTheRebuild) {
    WriteScript("main", "builds = 0 function main() end function Again() CLuaManager.getInstance():reInitLua() end");
    ASSERT_TRUE(Build());
    lua_getglobal(mgr->m_LuaState, "builds");
    script::LuaRef marker = script::LuaRef::Pop(mgr->m_LuaState);
    lua_newtable(mgr->m_LuaState);
    script::LuaRef table = script::LuaRef::Pop(mgr->m_LuaState);
    mgr->callFunction("Again");
    // Waiting for IsRunning alone would succeed at once, because the old state keeps running until
    // the end of the frame in which the rebuild was asked for. The refused table reference proves
    // that the old state is gone, so the running one is new.
    ASSERT_TRUE(StepUntil([&] { return table.IsRefused() && mgr->IsRunning(); }, 60));
    EXPECT_EQ(mgr->m_strLua, "main");
    EXPECT_EQ(Global("builds"), 0);
}

// Gives scripts the engine's frame counter as Test.FrameCount, so that a Lua callback can record
// the frame it ran in.
void RegisterFrameCount(lua_State* L) {
    script::Namespace(L, "Test").Function("FrameCount", [] { return engine::Time::GetFrameCount(); });
}

TEST_F(LuaManagerTest, NextFrameTaskRunsAtTheEndOfTheFollowingFrame) {
    // Replaces the default export list before Build so that the state is built with the extra
    // binding. CLuaManager has to stay in the list because the script calls it too.
    services.bindList = [] {
        return script::BindList{{"CLuaManager", &RegisterCLuaManager}, {"Test", &RegisterFrameCount}};
    };
    WriteScript("main", R"(
        function main() end
        function Schedule()
            -- runs inside a frame (the host's tick)
            Timer.AfterFrames(1, function()
                calledIn = Test.FrameCount()
                CLuaManager.getInstance():doTaskNextFrame(function(...) ranIn = Test.FrameCount(); args = select('#', ...) end)
            end)
        end
    )");
    ASSERT_TRUE(Build());
    mgr->callFunction("Schedule");
    // The first step fires the timer, which notes its frame N and hands over the task; ranIn must
    // still be nil afterwards. The second step runs the task, so ranIn becomes N + 1.
    Step(1);
    const double calledIn = Global("calledIn");
    EXPECT_GT(calledIn, 0);
    EXPECT_EQ(GlobalText("ranIn"), "<nil>");
    Step(1);
    EXPECT_EQ(Global("ranIn"), calledIn + 1);
    // select('#', ...) counts even nil arguments, so 0 means the task was called with none at all.
    // The ranIn check above has already shown that the closure ran.
    EXPECT_EQ(Global("args"), 0);
}

// rawequal ignores any __eq metamethod, so same holds only if both getInstance calls give the
// identical Lua object. rawget likewise looks at the class table alone, without falling back to a
// metatable.
TEST_F(LuaManagerTest, ScriptsReachOnlyTheExportedMembers) {
    WriteScript("main", R"(
        function main() end
        m = CLuaManager.getInstance()
        same = rawequal(m, CLuaManager.getInstance())
        noCall = m.callFunction == nil and m.callLuaFunc == nil and m.initLua == nil
        staticQuit = rawget(CLuaManager, "QuitGame")
        function Quit() CLuaManager.getInstance():QuitGame() end
    )");
    ASSERT_TRUE(Build());
    lua_State* L = mgr->m_LuaState;
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "noCall");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "staticQuit");
    EXPECT_TRUE(lua_isnil(L, -1));  // an instance member, as the scripts call it
    lua_pop(L, 3);
    mgr->callFunction("Quit");
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    EXPECT_TRUE(engine::Application::IsQuitting());
}

// A missing function gives one "Can not find" line, a value that cannot be called gives the three
// error lines, and an error raised by the script goes to the error hook. The hook list must still
// be empty after the first two.
TEST_F(LuaManagerTest, CallOutcomesKeptApart) {
    WriteScript("main", R"(
        function main() end
        sdk_callback = { OnLoginSuc = function(json, extra) login = json .. tostring(extra) end, notfn = {} }
        function Fail() error("script broke") end
    )");
    ASSERT_TRUE(Build());
    std::vector<std::string> hookErrors;
    mgr->m_luaSvr->SetErrorHook([&](const std::string& e) { hookErrors.push_back(e); });
    mgr->callFunction("sdk_callback.OnLoginSuc", {Value("{}"), Value(3)});
    EXPECT_EQ(GlobalText("login"), "{}3");
    mgr->callFunction("sdk_callback.OnLogout");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Can not find the lua function :sdk_callback.OnLogout"));
    mgr->callFunction("sdk_callback.notfn");
    EXPECT_TRUE(log.InOrder({"error fun : sdk_callback.notfn", "error message : attempt to call a table value",
                             "error message : stack traceback"}))
        << log.Dump();
    EXPECT_TRUE(hookErrors.empty());
    mgr->callFunction("Fail");
    ASSERT_EQ(hookErrors.size(), 1u);
    EXPECT_NE(hookErrors[0].find("lua/main.lua:4: script broke"), std::string::npos) << hookErrors[0];
    EXPECT_NE(hookErrors[0].find("stack traceback"), std::string::npos);
}

TEST_F(LuaManagerTest, CallFunctionByNameResults) {
    WriteScript("main", R"(
        function main() end
        ava_myself = { GetName = function() return "hero" end, Nothing = function() end }
        biz_money = { getMoney = function(kind) return kind * 100 end }
        function Several(x) return x, "b", true end
        function Table() return { 1, 2 } end
        function Fail() error("no") end
    )");
    ASSERT_TRUE(Build());
    EXPECT_EQ(mgr->callFunctionByName("ava_myself.GetName").AsString(), "hero");
    EXPECT_EQ(mgr->callFunctionByName("biz_money.getMoney", Value(1)).AsInteger(), 100);
    const size_t errorsBefore = static_cast<size_t>(log.Count(engine::LogType::Error));
    // No result and a missing function both come back as None; only the log separates them, which
    // is why the error count is compared around this call.
    EXPECT_TRUE(mgr->callFunctionByName("ava_myself.Nothing").IsNone());
    EXPECT_EQ(static_cast<size_t>(log.Count(engine::LogType::Error)), errorsBefore);
    Value several = mgr->callFunctionByName("Several", Value(9));
    ASSERT_EQ(several.GetKind(), Value::Kind::Array);
    ASSERT_EQ(several.AsArray().size(), 3u);
    EXPECT_EQ(several.AsArray()[0].AsInteger(), 9);
    EXPECT_EQ(several.AsArray()[1].AsString(), "b");
    EXPECT_TRUE(several.AsArray()[2].AsBool());
    // A single returned table arrives as a reference to the Lua table, not as an Array. That keeps
    // a function returning { 1, 2 } distinct from one returning two values.
    Value table = mgr->callFunctionByName("Table");
    ASSERT_TRUE(table.AsLua());
    EXPECT_EQ(table.AsLua()->Length(), 2u);
    EXPECT_TRUE(mgr->callFunctionByName("ava_myself.GetVIP").IsNone());
    EXPECT_EQ(log.Count(engine::LogType::Error, "Can not find the lua function :ava_myself.GetVIP"), 1);
    EXPECT_TRUE(mgr->callFunctionByName("Fail").IsNone());
    // An empty stack at the end shows that none of the calls above, including the missing and the
    // failing one, left anything behind.
    EXPECT_EQ(lua_gettop(mgr->m_LuaState), 0);
}

// One row of the table below: the package type and error text fed to LuaError, then the expected
// alert and upload. alertText is compared only when alert is true.
struct ErrorCase {
    int packageType;
    std::string text;
    bool alert;
    std::string alertText;
    bool upload;
};

TEST_F(LuaManagerTest, ErrorHookFiltersAndPrefixesByPackageType) {
    // The aoievent text is dropped for both package types tried. With type 1 the other texts are
    // alerted and uploaded, with a heading line put before the staticdata and unserial ones; types
    // 4 and 7 upload without an alert.
    const std::vector<ErrorCase> cases = {
        {1, "public.netimpl.aoievent:3: boom", false, "", false},
        {4, "public.netimpl.aoievent:3: boom", false, "", false},
        {1, "public.staticdata.tb_item:1: bad", true,
         "================= 配置出错了，策划看一下\npublic.staticdata.tb_item:1: bad", true},
        {1, "public.netimpl.login:9: unserial failed", true,
         "================= 协议出错了，后端看一下\npublic.netimpl.login:9: unserial failed", true},
        {1, "ui.main:2: plain", true, "ui.main:2: plain", true},
        {4, "public.staticdata.tb_item:1: bad", false, "", true},
        {7, "ui.main:2: plain", false, "", true},
    };
    ErrorUpload upload;
    support::Installed<LogUploadServices> uploadInstalled(&upload);
    DB::IsActiveHttp = true;
    for (const ErrorCase& c : cases) {
        GlobalPath::m_package_type = c.packageType;
        alerts.clear();
        alertButtons.clear();
        DB* db = DB::getInstance();
        // The value 1 serves as a marker: if it has changed after LuaError, an upload was
        // attempted. It is set again for each row so that a stamp from the row before cannot
        // count.
        db->mLastSendTimeHttp = 1;  // the uploader's gate stamps every attempt
        db->mHttpLogCache.clear();
        mgr->LuaError(c.text);
        EXPECT_EQ(!alerts.empty(), c.alert) << c.packageType << " " << c.text;
        if (c.alert) {
            EXPECT_EQ(alerts[0], c.alertText);
            EXPECT_EQ(alertButtons[0], "确定");
        }
        EXPECT_EQ(db->mLastSendTimeHttp != 1, c.upload) << c.packageType << " " << c.text;
    }
}

// The editor leaves a closed state open, but a state that holds its own
// manager must still go when the next build replaces it or the manager goes.
TEST_F(LuaManagerTest, EditorStatesAreFreedWhenReplacedOrWhenTheManagerGoes) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    WriteScript("main", "function main() keep = CLuaManager.getInstance() end");
    ASSERT_TRUE(Build());
    // The shared life record outlasts the state it describes, so alive can still be read after the
    // state has been freed.
    const std::shared_ptr<script::StateLife> first = mgr->m_luaSvr->Life();
    mgr->CloseState();
    EXPECT_TRUE(first->alive);  // left open for inspection
    ASSERT_TRUE(Build());
    EXPECT_FALSE(first->alive);

    const std::shared_ptr<script::StateLife> second = mgr->m_luaSvr->Life();
    // Here the manager goes while its second state is still open and holds a reference to it
    // through the global keep; the state must be freed all the same.
    engine::GameObject::Destroy(mgr->GetGameObject());
    Step(1);
    EXPECT_FALSE(second->alive);
    EXPECT_FALSE(engine::GameObject::Find("LuaHost"));
}

TEST_F(LuaManagerTest, CloseAndDestroy) {
    WriteScript("main", "function main() end");
    mgr->CloseState();  // before any build: nothing
    ASSERT_TRUE(Build());
    mgr->GCAll();
    // mgr is not updated when the manager goes, so the checks after the step use the log,
    // g_instance and a new getInstance call instead of that pointer.
    engine::GameObject::Destroy(mgr->GetGameObject());
    Step(1);
    EXPECT_TRUE(log.Contains("CLuamanager was destroyed "));
    EXPECT_FALSE(CLuaManager::g_instance);
    EXPECT_FALSE(engine::GameObject::Find("LuaHost"));
    // A new request makes a new manager.
    EXPECT_NE(CLuaManager::getInstance(), nullptr);
}

}  // namespace
