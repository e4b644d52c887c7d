// Callback types: chained handlers in order, changes to the chain while it
// runs, Lua functions converted into every callback type (arguments in the
// table's order), and refusal once the Lua state is gone.

#include "script/LuaServer.h"
#include "support/SystemState.h"
#include "system/core/callbacks/CEventDelegate.h"
#include "system/core/callbacks/CEventDelegate_lua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Callback, ChainedHandlersRunInOrderAdded) {
    std::string trace;
    EVENT_INT cb = [&](int32_t v) { trace += "a" + std::to_string(v); };
    cb += [&](int32_t v) { trace += "b" + std::to_string(v); };
    // Add returns an id that Remove accepts. The handlers chained with += above give the test no
    // id to remove them by.
    auto id = cb.Add([&](int32_t) { trace += "c"; });
    cb(1);
    EXPECT_EQ(trace, "a1b1c");
    EXPECT_TRUE(cb.Remove(id));
    // An id is good for one removal; using it again returns false and changes nothing.
    EXPECT_FALSE(cb.Remove(id));
    trace.clear();
    cb(2);
    EXPECT_EQ(trace, "a2b2");
    EXPECT_EQ(cb.Count(), 2u);
}

TEST(Callback, AbsentCallbackIsSkipped) {
    EVENT_VOID none;
    EXPECT_FALSE(none);
    none();  // nothing to call
    EVENT_VOID fromNull = nullptr;
    EXPECT_EQ(fromNull.Count(), 0u);
    // Adding a null handler adds nothing and returns 0 in place of a handler id.
    EXPECT_EQ(none.Add(nullptr), 0u);
}

TEST(Callback, ChangesDuringAPassApplyToTheNextPass) {
    std::string trace;
    EVENT_VOID cb;
    // Declared before the first handler, which captures it by reference; the real id is assigned
    // once the second handler has been added, before the first pass.
    EVENT_VOID::HandlerId second = 0;
    cb += [&] {
        trace += "1";
        cb.Remove(second);
        cb += [&] { trace += "3"; };
    };
    second = cb.Add([&] { trace += "2"; });
    cb();
    // The first handler has already removed the second and added a third, yet this pass still runs
    // the chain as it stood at the start: 1, then 2.
    EXPECT_EQ(trace, "12");
    trace.clear();
    cb();
    // Now the removal and the addition show. This pass adds one more "3" handler, which again does
    // not run until the next pass, so the trace is "13" and not "133".
    EXPECT_EQ(trace, "13");
}

TEST(Callback, CopiesAreIndependentChains) {
    int a = 0, b = 0;
    EVENT_VOID one = [&] { ++a; };
    EVENT_VOID two = one;
    two += [&] { ++b; };
    one();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    two();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    // After this, one holds its own ++a followed by two's ++a and ++b. Calling it takes a from 2
    // to 4 and b from 1 to 2.
    one += two;  // chains two's handlers after one's
    one();
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 2);
}

TEST(Callback, HotfixErrorNames) {
    EXPECT_STREQ(HotfixErrorName(HotfixError::ApplyError), "ApplyError");
    EXPECT_STREQ(HotfixErrorName(HotfixError::ApplyResultDecodeError), "ApplyResultDecodeError");
    EXPECT_STREQ(HotfixErrorName(HotfixError::HotfixDataError), "HotfixDataError");
    EXPECT_STREQ(HotfixErrorName(HotfixError::HotfixBigUrlError), "HotfixBigUrlError");
}

// Runs a real Lua server with CEventDelegate registered. Scripts leave their delegate in the
// global d and their trace in the global log, from where the helpers fetch them for the C++ side.
class LuaCallbackTest : public support::SystemHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        log.SetQuiet(true);
        server = std::make_unique<script::LuaServer>(false);
        server->SetErrorHook([this](const std::string& e) { errors.push_back(e); });
        // Registration is spread over ticks, so SetUp ticks until it has finished. A script run
        // earlier might not find CEventDelegate yet.
        server->Init({{"CEventDelegate", &RegisterCEventDelegate}}, nullptr, nullptr);
        while (server->IsRegistering()) server->Tick(0);
    }
    void TearDown() override {
        // The server goes first, so the Lua state is closed while the engine is still up.
        server.reset();
        EngineHarness::TearDown();
    }
    // Returns an empty string on success and the error text on failure. The message is copied and
    // popped, which leaves the Lua stack as it was for the next call.
    std::string Run(const std::string& code) {
        lua_State* L = server->State();
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string e = lua_tostring(L, -1);
            lua_pop(L, 1);
            return e;
        }
        return "";
    }
    // Reads the Lua global, not the fixture's log member, which holds the engine's messages. The
    // text is copied before the pop because Lua guarantees the pointer only while the value is on
    // the stack.
    std::string Log() {
        lua_State* L = server->State();
        lua_getglobal(L, "log");
        std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return s;
    }
    // The shared pointer keeps the delegate alive after the pop, and even after the Lua state has
    // been closed.
    std::shared_ptr<CEventDelegate> Delegate() {
        lua_State* L = server->State();
        lua_getglobal(L, "d");
        auto d = script::Stack<std::shared_ptr<CEventDelegate>>::Check(L, -1);
        lua_pop(L, 1);
        return d;
    }

    std::unique_ptr<script::LuaServer> server;
    std::vector<std::string> errors;
};

TEST_F(LuaCallbackTest, LuaFunctionsBecomeEveryCallbackType) {
    // The recorder walks the arguments with select('#', ...) so that a nil would be counted too.
    // Userdata is written as its metatable's name, because its default text would contain an
    // address.
    ASSERT_EQ(Run(R"lua(
        log = ""
        local function rec(name) return function(...)
            local parts = {}
            for i = 1, select('#', ...) do
                local v = select(i, ...)
                if type(v) == "userdata" then v = getmetatable(v).__name end
                parts[#parts + 1] = tostring(v)
            end
            log = log .. name .. "(" .. table.concat(parts, ",") .. ")"
        end end
        d = CEventDelegate()
        for _, f in ipairs({"v1","v2","v3","v4","v5","v6","v7","v8","v8_1","v9","v10","v11","v12","v13"}) do
            d[f] = rec(f)
        end
    )lua"),
              "");
    auto d = Delegate();
    ASSERT_TRUE(d);
    engine::RaycastHit hit;
    hit.point = {1, 2, 3};
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("loaded");
    d->v1();
    d->v2(-7);
    d->v3(true);
    d->v4(0.5f);
    d->v5("txt");
    d->v6(script::Value(12));
    d->v7("k", script::Value("e"));
    d->v8(2, hit);
    d->v8_1(1, hit, "opt");
    d->v9("ui_main", go, script::Value("param"));
    // Whole floats print without a fraction, 1.0f as "1". The other fractions used here, 0.5 and
    // 0.25, are exact in binary and so print unchanged.
    d->v10(1.0f, 0.0f, 1, 1);
    // The enum value reaches Lua as a plain number, here 2.
    d->v11(HotfixError::HotfixDataError);
    d->v12(0.25f, 1024.0f, 256, 1024);
    d->v13(404);
    EXPECT_EQ(Log(),
              "v1()v2(-7)v3(true)v4(0.5)v5(txt)v6(12)v7(k,e)v8(2,RaycastHit)v8_1(1,RaycastHit,opt)"
              "v9(ui_main,GameObject,param)v10(1,0,1,1)v11(2)v12(0.25,1024,256,1024)v13(404)");
    EXPECT_TRUE(errors.empty());
}

TEST_F(LuaCallbackTest, LoadCallbackWithoutObjectGivesNil) {
    ASSERT_EQ(Run("d = CEventDelegate(); d.v9 = function(name, obj, p) log = name .. tostring(obj) .. p end"), "");
    // The null object arrives as nil in its own position, so the parameter after it does not move
    // up.
    Delegate()->v9("missing", nullptr, script::Value("x"));
    EXPECT_EQ(Log(), "missingnilx");
}

TEST_F(LuaCallbackTest, FieldsHaveSettersOnly) {
    // The global d is assigned before the read raises the error, so it is still there for the
    // scripts that follow.
    EXPECT_NE(Run("d = CEventDelegate(); local f = d.v1").find("CEventDelegate.v1 is write-only"), std::string::npos);
    EXPECT_NE(Run("d.v2 = 5").find("function expected, got number"), std::string::npos);
    EXPECT_EQ(Run("d.v3 = nil"), "");
    // Assigning nil is allowed and leaves the callback empty, so C++ code can test it like one
    // that was never set.
    EXPECT_FALSE(Delegate()->v3);
}

TEST_F(LuaCallbackTest, ScriptErrorsInCallbacksGoToTheErrorHook) {
    ASSERT_EQ(Run("d = CEventDelegate(); d.v1 = function() error('cb failed') end"), "");
    auto d = Delegate();
    d->v1 += [] {};
    // The script error does not come out of the call as a C++ exception; it reaches the hook once.
    d->v1();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cb failed"), std::string::npos);
}

TEST_F(LuaCallbackTest, CallbacksOfAClosedStateAreRefused) {
    ASSERT_EQ(Run("d = CEventDelegate(); d.v2 = function(n) log = n end"), "");
    // Fetched before Close, since Delegate needs a live Lua state to read the global.
    auto d = Delegate();
    bool cppRan = false;
    d->v2 += [&](int32_t) { cppRan = true; };
    server->Close();
    d->v2(3);  // the Lua handler is refused, the C++ one still runs
    EXPECT_TRUE(cppRan);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "its Lua state was closed"));
}

}  // namespace
