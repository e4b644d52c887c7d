// The queue of script events: delivery to HandleEvent late in the frame,
// oldest first; events raised during delivery wait for the next pass;
// delivered records are reused in order; a failing event stops nothing.

#include "LuaManagerFixture.h"
#include "script/Class.h"

namespace {

using script::Value;

class EventQueueTest : public LuaManagerFixture {
protected:
    void SetUp() override {
        LuaManagerFixture::SetUp();
        WriteScript("main", R"(
            function main() end
            got = {}
            calls = 0
            function HandleEvent(id, arg)
                calls = calls + 1
                got[#got + 1] = id .. "=" .. tostring(arg)
                if id == "ECHO" then
                    -- raise another event while delivering (through C++)
                    Requeue()
                end
                if id == "FAIL" then error("handler failed") end
            end
        )");
        ASSERT_TRUE(Build());
        lua_State* L = mgr->m_LuaState;
        script::PushFunction(L, "Requeue", [this] { mgr->callLuaFunc("ECHOED", Value(1)); });
        lua_setglobal(L, "Requeue");
    }
    std::string Got() {
        lua_State* L = mgr->m_LuaState;
        luaL_dostring(L, "return table.concat(got, ',')");
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }
};

TEST_F(EventQueueTest, DeliveredInOrderInTheNextLateTick) {
    mgr->callLuaFunc("A", Value(1));
    mgr->callLuaFunc("B", Value("x"));
    mgr->callLuaFunc("C");
    EXPECT_EQ(Got(), "");  // never calls Lua itself
    Frame();
    EXPECT_EQ(Got(), "A=1,B=x,C=nil");
    EXPECT_TRUE(mgr->m_lstUILuaCall.empty());
}

TEST_F(EventQueueTest, EventsRaisedDuringDeliveryWaitForTheNextPass) {
    mgr->callLuaFunc("ECHO", Value(0));
    Frame();
    EXPECT_EQ(Got(), "ECHO=0");
    EXPECT_EQ(mgr->m_lstUILuaCall.size(), 1u);
    Frame();
    EXPECT_EQ(Got(), "ECHO=0,ECHOED=1");
}

TEST_F(EventQueueTest, NothingQueuedCallsNothing) {
    Frame();
    Frame();
    EXPECT_EQ(Global("calls"), 0);
}

TEST_F(EventQueueTest, DeliveredRecordsAreReusedInOrder) {
    for (const char* id : {"A", "B", "C"}) mgr->callLuaFunc(id);
    std::vector<UILuaCall*> first;
    for (auto& r : mgr->m_lstUILuaCall) first.push_back(r.get());
    Frame();
    ASSERT_EQ(mgr->m_lstUILuaCallFree.size(), 3u);
    EXPECT_EQ(mgr->m_lstUILuaCallFree.front()->strEventID, "A");  // keeps its last id until reused
    for (const char* id : {"D", "E", "F"}) mgr->callLuaFunc(id, Value(id));
    std::vector<UILuaCall*> second;
    for (auto& r : mgr->m_lstUILuaCall) second.push_back(r.get());
    EXPECT_EQ(first, second);
    EXPECT_TRUE(mgr->m_lstUILuaCallFree.empty());
    Frame();
    EXPECT_EQ(Got(), "A=nil,B=nil,C=nil,D=D,E=E,F=F");
}

TEST_F(EventQueueTest, AFailingEventDoesNotStopTheOthers) {
    std::vector<std::string> hookErrors;
    mgr->m_luaSvr->SetErrorHook([&](const std::string& e) { hookErrors.push_back(e); });
    mgr->callLuaFunc("FAIL");
    mgr->callLuaFunc("AFTER", Value(true));
    Frame();
    EXPECT_EQ(Got(), "FAIL=nil,AFTER=true");
    ASSERT_EQ(hookErrors.size(), 1u);
    EXPECT_NE(hookErrors[0].find("handler failed"), std::string::npos);
}

TEST_F(EventQueueTest, AHandlerThatClosesTheStateKeepsTheRestQueued) {
    lua_State* L = mgr->m_LuaState;
    script::PushFunction(L, "CloseNow", [this] { mgr->CloseState(); });
    lua_setglobal(L, "CloseNow");
    luaL_dostring(
        L,
        "local old = HandleEvent function HandleEvent(id, arg) old(id, arg) if id == 'STOP' then CloseNow() end end");
    mgr->callLuaFunc("STOP");
    mgr->callLuaFunc("LATER");
    Frame();
    EXPECT_FALSE(mgr->IsRunning());
    ASSERT_EQ(mgr->m_lstUILuaCall.size(), 1u);
    EXPECT_EQ(mgr->m_lstUILuaCall.front()->strEventID, "LATER");
}

TEST_F(EventQueueTest, ObjectArgumentsReachTheHandler) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("ui_button");
    mgr->callLuaFunc("OBJ", Value(go));
    mgr->callLuaFunc("LIST", Value::Array({Value("drop"), Value("item")}));
    Frame();
    EXPECT_EQ(Got().substr(0, 4), "OBJ=");
    EXPECT_NE(Got().find("LIST=table"), std::string::npos);
}

// Whatever HandleEvent becomes between two events of one pass, the next
// event meets it as a fresh lookup would: a callable table and a function
// served by the globals' __index are called, a plain table gives the three
// error lines.
TEST_F(EventQueueTest, EachEventOfAPassMeetsTheHandlerAsTheScriptLeftIt) {
    lua_State* L = mgr->m_LuaState;
    ASSERT_EQ(luaL_dostring(L, R"(
        local plain = HandleEvent
        local old_mt = getmetatable(_G)
        local function indexed(id, arg)
            plain("INDEXED_" .. id, arg)
            setmetatable(_G, old_mt)
            HandleEvent = {}
        end
        local callable = setmetatable({}, {__call = function(_, id, arg)
            plain("CALLABLE_" .. id, arg)
            HandleEvent = nil
            setmetatable(_G, {__index = function(t, k) if k == "HandleEvent" then return indexed end end})
        end})
        function HandleEvent(id, arg)
            plain(id, arg)
            HandleEvent = callable
        end
    )"),
              0);
    for (int i = 1; i <= 4; ++i) mgr->callLuaFunc("E" + std::to_string(i), Value(i));
    Frame();
    EXPECT_EQ(Got(), "E1=1,CALLABLE_E2=2,INDEXED_E3=3");
    EXPECT_EQ(log.Count(engine::LogType::Error, "error fun : HandleEvent"), 1);
    EXPECT_EQ(log.Count(engine::LogType::Error, "error message : attempt to call a table value"), 1);
    EXPECT_TRUE(mgr->m_lstUILuaCall.empty());
}

// Many distinct ids in one pass, near-alike and long ones among them, reach
// the handler as queued, in this pass and the next (event ids are kept as
// Lua strings between events).
TEST_F(EventQueueTest, DistinctIdsReachTheHandlerAsQueued) {
    std::vector<std::string> ids;
    std::string expected;
    for (int i = 0; i < 30; ++i) {
        std::string id = "EVENT_" + std::string(static_cast<size_t>(i % 3) * 40, 'x') + std::to_string(i % 10);
        if (i % 2) id[0] = 'F';
        ids.push_back(id);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < ids.size(); ++i) {
            mgr->callLuaFunc(ids[i], Value(static_cast<int>(i)));
            if (!expected.empty()) expected += ",";
            expected += ids[i] + "=" + std::to_string(i);
        }
        Frame();
        EXPECT_EQ(Got(), expected);
    }
}

// An argument without a script conversion: the three error lines name the
// handler, and the other events of the pass are delivered.
TEST_F(EventQueueTest, AnArgumentWithoutAConversionIsLoggedAndTheRestDelivered) {
    struct NotExported {
        int n = 0;
    };
    mgr->callLuaFunc("BEFORE", Value(1));
    mgr->callLuaFunc("BAD", Value::From(NotExported{}));
    mgr->callLuaFunc("AFTER", Value(2));
    Frame();
    EXPECT_EQ(Got(), "BEFORE=1,AFTER=2");
    EXPECT_EQ(log.Count(engine::LogType::Error, "error fun : HandleEvent"), 1);
    EXPECT_EQ(log.Count(engine::LogType::Error, "is not registered with this Lua state"), 1);
    EXPECT_EQ(lua_gettop(mgr->m_LuaState), 0);
}

}  // namespace
