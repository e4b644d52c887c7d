// A program that embeds the client adds its own script classes to the export
// list without editing it; they follow the program's own entries.

#include "script/Class.h"
#include "script/LuaServer.h"
#include "support/SystemState.h"
#include "system/all/BindCustom.h"

#include <gtest/gtest.h>

namespace {

// Bound to Lua by two register functions that share one export name. Only the second binds Twice,
// so a script that can call Twice shows which of them was kept.
struct HostCounter {
    int n = 0;
    int Add(int k) { return n += k; }
};

void RegisterHostCounter(lua_State* L) {
    script::Class<HostCounter>(L, "HostCounter").Constructor<>().Method("Add", &HostCounter::Add);
}
void RegisterHostCounterTwice(lua_State* L) {
    RegisterHostCounter(L);
    script::Class<HostCounter>(L, "HostCounter").Method("Twice", [](HostCounter& c, int k) { return c.Add(2 * k); });
}

class AddExportTest : public support::SystemHarness {
protected:
    void TearDown() override {
        // BindCustom holds the added exports, not the fixture, so they would last into later
        // tests. Clearing here also covers a test that an ASSERT ended before its own clear.
        BindCustom::ClearAddedExports();
        EngineHarness::TearDown();
    }
};

TEST_F(AddExportTest, HostClassesFollowTheProgramsOwnAndReachTheScripts) {
    const size_t own = BindCustom::GetBindList().size();
    BindCustom::AddExport("HostCounter", &RegisterHostCounter);
    BindCustom::AddExport("HostCounter", &RegisterHostCounterTwice);  // replaces
    const script::BindList list = BindCustom::GetBindList();
    // Two AddExport calls under one name make one entry, so the list grows by 1, not 2.
    ASSERT_EQ(list.size(), own + 1);
    EXPECT_STREQ(list.back().name, "HostCounter");

    script::LuaServer server(false);
    server.Init(list, nullptr, nullptr);
    while (server.IsRegistering()) server.Tick(0);
    lua_State* L = server.State();
    ASSERT_EQ(luaL_dostring(L, "local c = HostCounter() c:Add(1) return c:Twice(2)"), 0) << lua_tostring(L, -1);
    // Add(1) makes n 1, then Twice(2) adds 2 * 2, giving 5.
    EXPECT_EQ(lua_tointeger(L, -1), 5);
    lua_pop(L, 1);

    BindCustom::ClearAddedExports();
    EXPECT_EQ(BindCustom::GetBindList().size(), own);
}

}  // namespace
