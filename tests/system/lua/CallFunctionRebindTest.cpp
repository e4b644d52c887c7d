// Calls by name look the function up on every call: scripts that rebind a
// function, or the table holding it, are followed at once, and a rebuilt
// state is searched afresh.

#include "system/lua/LuaManagerFixture.h"

#include <gtest/gtest.h>

namespace {

using script::Value;

class CallFunctionRebindTest : public LuaManagerFixture {};

TEST_F(CallFunctionRebindTest, FollowsRebindingBetweenAndDuringCalls) {
    WriteScript("main", R"(
        function main() end
        hits = 0
        mod = { f = function(n) hits = hits + n end }
        function Swap() mod.f = function(n) hits = hits + 100 * n end end
        function SwapTable() mod = { f = function(n) hits = hits + 10000 * n end } end
        function Gone() mod = nil end
        function HandleEvent(id) HandleEvent = function(id2) hits = hits - 1 end end
    )");
    ASSERT_TRUE(Build());
    mgr->callFunction("mod.f", {Value(1)});
    mgr->callFunction("mod.f", {Value(2)});
    EXPECT_EQ(Global("hits"), 3);
    mgr->callFunction("Swap");
    mgr->callFunction("mod.f", {Value(1)});
    EXPECT_EQ(Global("hits"), 103);
    mgr->callFunction("SwapTable");
    mgr->callFunction("mod.f", {Value(1)});
    EXPECT_EQ(Global("hits"), 10103);
    // m_luaFun holds what the last lookup found.
    lua_State* L = mgr->m_LuaState;
    ASSERT_TRUE(mgr->m_luaFun.Push(L));
    lua_getglobal(L, "mod");
    lua_getfield(L, -1, "f");
    EXPECT_TRUE(lua_rawequal(L, -1, -3));
    lua_settop(L, 0);
    mgr->callFunction("Gone");
    mgr->callFunction("mod.f", {Value(1)});
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Can not find the lua function :mod.f"));
    // A handler that replaces itself while events are delivered.
    mgr->callLuaFunc("A");
    mgr->callLuaFunc("B");
    mgr->onUpdate();
    EXPECT_EQ(Global("hits"), 10102);
}

// The function kept from the last call is called again without a type
// check only while the name still leads to it: a name rebound to another
// kind of value is reported as such, and the same function bound again is
// called again.
TEST_F(CallFunctionRebindTest, KeptFunctionReboundToAnotherKindIsNotCalled) {
    WriteScript("main", R"(
        function main() end
        hits = 0
        kept = function(n) hits = hits + n end
        mod = { f = kept }
        function ToTable() mod.f = {} end
        function ToNumber() mod.f = 5 end
        function Back() mod.f = kept end
    )");
    ASSERT_TRUE(Build());
    mgr->callFunction("mod.f", {Value(1)});
    mgr->callFunction("ToTable");
    mgr->callFunction("mod.f", {Value(10)});
    EXPECT_EQ(log.Count(engine::LogType::Error, "error fun : mod.f"), 1);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "error message : attempt to call a table value"));
    mgr->callFunction("Back");
    mgr->callFunction("mod.f", {Value(100)});
    mgr->callFunction("mod.f", {Value(1000)});
    mgr->callFunction("ToNumber");
    mgr->callFunction("mod.f", {Value(10000)});
    EXPECT_EQ(log.Count(engine::LogType::Error, "error fun : mod.f"), 2);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "error message : attempt to call a number value"));
    EXPECT_EQ(Global("hits"), 1101);
    EXPECT_EQ(lua_gettop(mgr->m_LuaState), 0);
}

TEST_F(CallFunctionRebindTest, RebuiltStateIsSearchedAfresh) {
    WriteScript("main", R"(
        builds = (builds or 0) + 1
        function main() end
        mod = { f = function() called = (called or 0) + 1 end }
    )");
    ASSERT_TRUE(Build());
    mgr->callFunction("mod.f");
    EXPECT_EQ(Global("called"), 1);
    WriteScript("main", R"(
        function main() end
        other = { g = function() called = 7 end }
    )");
    mgr->reInitLua();
    Step(1);
    ASSERT_TRUE(StepUntil([this] { return mgr->IsRunning(); }, 60));
    mgr->callFunction("mod.f");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Can not find the lua function :mod.f"));
    mgr->callFunction("other.g");
    EXPECT_EQ(Global("called"), 7);
}

// A name of many parts (each table on the way stays on the stack while the
// call runs) is found and called, however deep, and leaves the stack as it
// was.
TEST_F(CallFunctionRebindTest, NamesOfManyPartsAreCalled) {
    WriteScript("main", R"(
        function main() end
        deep = {}
        local t = deep
        for i = 1, 300 do t.a = {} t = t.a end
        function t.f(n) reached = n end
    )");
    ASSERT_TRUE(Build());
    std::string name = "deep";
    for (int i = 0; i < 300; ++i) name += ".a";
    name += ".f";
    for (int round = 0; round < 2; ++round) {
        mgr->callFunction(name, {Value(round + 5)});
        EXPECT_EQ(Global("reached"), round + 5);
        EXPECT_EQ(mgr->callFunctionByName(name, Value(9)).IsNone(), true);
        EXPECT_EQ(Global("reached"), 9);
    }
    EXPECT_EQ(lua_gettop(mgr->m_LuaState), 0);
    EXPECT_FALSE(log.Contains(engine::LogType::Error, "error"));
}

// What the raw road cannot serve (a part served by __index, a callable
// table, an argument without a conversion) is served or reported as the
// general lookup does, once.
TEST_F(CallFunctionRebindTest, WhatIsNotFoundRawTakesTheGeneralRoad) {
    WriteScript("main", R"(
        function main() end
        hits = 0
        served = setmetatable({}, { __index = function(t, k) if k == "f" then return function(n) hits = hits + n end end end })
        callable = setmetatable({}, { __call = function(self, n) hits = hits + 10 * n end })
        mod = { f = function(n) hits = hits + 100 end }
    )");
    ASSERT_TRUE(Build());
    struct NotExported {
        int n = 0;
    };
    for (int round = 0; round < 2; ++round) {
        mgr->callFunction("served.f", {Value(1)});
        mgr->callFunctionWithArg("callable", Value(1));
        mgr->callFunction("mod.f", {Value::From(NotExported{})});
    }
    EXPECT_EQ(Global("hits"), 22);
    EXPECT_EQ(log.Count(engine::LogType::Error, "error fun : mod.f"), 2);
    EXPECT_EQ(log.Count(engine::LogType::Error, "is not registered with this Lua state"), 2);
    EXPECT_EQ(lua_gettop(mgr->m_LuaState), 0);
}

// A script error in a function reached through a dotted name, with several
// arguments, reaches the hook with its traceback (the handler sits below
// the tables on the way and the arguments), on the first call and on the
// calls that find the function kept.
TEST_F(CallFunctionRebindTest, ErrorsOfDottedNamesCarryTheirTraceback) {
    WriteScript("main", R"(
        function main() end
        got = ""
        a = { b = { fail = function(x, y, z) got = got .. x .. y .. z; error("deep broke") end } }
    )");
    ASSERT_TRUE(Build());
    std::vector<std::string> hookErrors;
    mgr->m_luaSvr->SetErrorHook([&](const std::string& e) { hookErrors.push_back(e); });
    for (int round = 0; round < 3; ++round) mgr->callFunction("a.b.fail", {Value("1"), Value(2), Value("3")});
    EXPECT_EQ(GlobalText("got"), "123123123");
    ASSERT_EQ(hookErrors.size(), 3u);
    for (const std::string& e : hookErrors) {
        EXPECT_NE(e.find("lua/main.lua:4: deep broke\nstack traceback:"), std::string::npos) << e;
        EXPECT_NE(e.find("main.lua:4: in function"), std::string::npos) << e;
    }
    EXPECT_EQ(lua_gettop(mgr->m_LuaState), 0);
    EXPECT_FALSE(log.Contains(engine::LogType::Error, "error fun"));
}

// A state closed under the manager (not through it) is never reached
// again, and a state put in its place, maybe at the same address, is
// searched afresh: neither the name's keys nor the function kept from the
// old state are taken for the new one's.
TEST_F(CallFunctionRebindTest, AStateClosedOrReplacedUnderTheManagerIsNotReached) {
    WriteScript("main", R"(
        function main() end
        mod = { f = function(n) hits = (hits or 0) + n end }
    )");
    ASSERT_TRUE(Build());
    mgr->callFunction("mod.f", {Value(1)});
    mgr->callFunction("mod.f", {Value(1)});
    EXPECT_EQ(Global("hits"), 2);
    lua_State* const old = mgr->m_LuaState;
    mgr->m_luaSvr->Close();
    mgr->callFunction("mod.f", {Value(1)});
    EXPECT_EQ(log.Count(engine::LogType::Warning, "m_luastate is null, callfunction returned;"), 1);

    mgr->m_luaSvr = std::make_unique<script::LuaServer>(false);
    mgr->m_LuaState = mgr->m_luaSvr->State();
    lua_State* L = mgr->m_LuaState;
    ::testing::Test::RecordProperty("same_address", L == old ? "yes" : "no");
    ASSERT_EQ(luaL_dostring(L, "mod = { f = {} }"), 0);
    mgr->callFunction("mod.f", {Value(1)});
    EXPECT_TRUE(log.InOrder({"error fun : mod.f", "error message : attempt to call a table value"})) << log.Dump();
    ASSERT_EQ(luaL_dostring(L, "mod = { f = function(n) hits = (hits or 0) + 10 * n end }"), 0);
    mgr->callFunction("mod.f", {Value(1)});
    mgr->callFunction("mod.f", {Value(2)});
    EXPECT_EQ(Global("hits"), 30);
    EXPECT_EQ(lua_gettop(L), 0);
}

// One pass of many events: more distinct ids than the id cache keeps reach
// the handler as queued, and a handler rebound to a table in the middle of
// the pass, then back to the very function kept, is reported for the events
// in between and called again after.
TEST_F(CallFunctionRebindTest, EventIdsAndAReboundHandlerWithinOnePass) {
    WriteScript("main", R"(
        function main() end
        seen = {}
        local function handle(id, arg)
            seen[#seen + 1] = id .. ":" .. tostring(arg)
            if id == "OFF" then HandleEvent = {} end
        end
        keep = handle
        HandleEvent = handle
    )");
    ASSERT_TRUE(Build());
    std::vector<std::string> want;
    for (int i = 0; i < 30; ++i) {
        const std::string id = "EV_" + std::to_string(i % 12);
        mgr->callLuaFunc(id, Value(i));
        want.push_back(id + ":" + std::to_string(i));
    }
    mgr->onUpdate();
    EXPECT_EQ(TakeStrings("seen"), want);
    mgr->callLuaFunc("A", Value(1));
    mgr->callLuaFunc("OFF", Value(2));
    mgr->callLuaFunc("B", Value(3));
    mgr->callLuaFunc("C", Value(4));
    mgr->onUpdate();
    EXPECT_EQ(TakeStrings("seen"), (std::vector<std::string>{"A:1", "OFF:2"}));
    EXPECT_EQ(log.Count(engine::LogType::Error, "error fun : HandleEvent"), 2);
    EXPECT_EQ(log.Count(engine::LogType::Error, "error message : attempt to call a table value"), 2);
    ASSERT_EQ(luaL_dostring(mgr->m_LuaState, "HandleEvent = keep"), 0);
    mgr->callLuaFunc("EV_3", Value(5));
    mgr->callLuaFunc("D", Value(6));
    mgr->onUpdate();
    EXPECT_EQ(TakeStrings("seen"), (std::vector<std::string>{"EV_3:5", "D:6"}));
    EXPECT_EQ(log.Count(engine::LogType::Error, "error fun : HandleEvent"), 2);
    EXPECT_EQ(lua_gettop(mgr->m_LuaState), 0);
}

}  // namespace
