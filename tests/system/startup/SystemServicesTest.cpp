// The settings, role queries and error upload reaching a real Lua state
// through the installed services, and the upload carrying the certificate check.

#include <chrono>
#include <thread>

#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "support/HttpPeer.h"
#include "system/core/settings/CertificateCheck.h"
#include "system/core/settings/RoleData.h"
#include "system/core/settings/ScriptQuery.h"
#include "system/core/settings/ServerConfig.h"
#include "system/lua/LuaManagerFixture.h"
#include "system/startup/SystemServices.h"

using nlohmann::json;
using support::HttpPeer;

namespace {

// The stubs answer in mixed types, so the queries have to convert: the server id is text, the
// level has a fraction, the VIP answer is a boolean and the guild name is nil. getMoney keeps its
// argument in a global, which lets a test see what the C++ side passed. The "&" in the server name
// would split a query string if it were sent unescaped.
const char* kMain = R"(
    globalValue = { GetServerTime = function() return "1700000000" end }
    biz_createRole_mgr = { GetSerId = function() return "12" end, GetSerNickName = function() return "S&1" end }
    ava_myself = {
        GetUid = function() return 123456789 end,
        GetName = function() return "名字" end,
        GetZSLevelAndLevel = function() return 88.5 end,
        GetVIP = function() return true end,
        GetGuildName = function() return nil end,
    }
    biz_money = { getMoney = function(kind) moneyKind = kind; return 99 end }
    function main() end
)";

class SystemServicesTest : public LuaManagerFixture {
protected:
    // Writes the script but does not build the state: each test calls Build() itself, so it can
    // also look at the answers before Lua runs.
    void SetUp() override {
        LuaManagerFixture::SetUp();
        ServerConfig::ResetForTests();
        InstallSystemServices();
        WriteScript("main", kMain);
    }
    // Requests are aborted first, so none is still running when the services and then the Lua
    // state go away.
    void TearDown() override {
        engine::WebRequest::AbortAll();
        UninstallSystemServices();
        LuaManagerFixture::TearDown();
    }
};

}  // namespace

TEST_F(SystemServicesTest, RoleAndServerQueriesGoThroughTheLuaState) {
    // Before the state runs: 0 and empty texts after the bridge's warning.
    EXPECT_EQ(ServerConfig::serverId(), 0);
    EXPECT_EQ(RoleData::level(), 0);
    std::string text;
    EXPECT_FALSE(RoleData::TryRoleId(text));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "m_luastate is null, callfunction returned;"));

    ASSERT_TRUE(Build());
    EXPECT_EQ(ServerConfig::serverId(), 12);  // the text "12"
    EXPECT_EQ(ServerConfig::serverName(), "S&1");
    EXPECT_EQ(RoleData::roleId(), "123456789");
    EXPECT_EQ(RoleData::nickname(), "名字");
    EXPECT_EQ(RoleData::level(), 88);  // 88.5 rounds half to even
    EXPECT_EQ(RoleData::vip(), 1);
    EXPECT_EQ(RoleData::gold(), 99);
    // Holds only after the gold() call above, which is what sets this global.
    EXPECT_EQ(Global("moneyKind"), 1);
    EXPECT_FALSE(RoleData::TryFactionName(text));  // the script gave nothing
    EXPECT_EQ(RoleData::factionName(), "");
}

TEST_F(SystemServicesTest, ScriptErrorsUploadWithTheScriptsValues) {
    HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    peer.Route("/zt/logClient/", json{{"body", "ok"}});
    GameData::getInstance()->Init();
    // The upload's host becomes the local peer, so this has to be saved before the error is
    // raised.
    GameData::getInstance()->Save("test_host", peer.HostPort());
    GameData::getInstance()->Save("packgeType", 1);
    engine::GameObject::Create("Main Camera");
    DB::getInstance();
    DB::IsActiveHttp = true;
    DB::HTTP_INTERVAL = 0;
    Step(1);
    ASSERT_TRUE(Build());
    EXPECT_TRUE(CertificateServices::IsInstalled());

    mgr->LuaError("main.lua:3: attempt to index a nil value");
    // Both halves are needed: the active count is also 0 before the upload starts, and a record
    // can arrive while its request is still open.
    auto done = [&] { return engine::WebRequest::ActiveCount() == 0 && !peer.RequestsFor("/zt/logClient/").empty(); };
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Frames are stepped in real time because the peer answers over a socket. On a timeout the
    // loop just ends, and the assertion below fails with the log.
    while (!done() && std::chrono::steady_clock::now() < end) {
        Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto recs = peer.RequestsFor("/zt/logClient/");
    ASSERT_FALSE(recs.empty()) << log.Dump();
    bool found = false;
    for (auto& r : recs) {
        auto q = r["query_pairs"];
        // Other messages may reach the same route. Searching from position 0 matches the prefix
        // only at the very start.
        if (q[0][1].get<std::string>().rfind("lua errorReport:", 0) != 0) continue;
        found = true;
        EXPECT_NE(q[0][1].get<std::string>().find("attempt to index a nil value"), std::string::npos);
        // Pairs are compared by index, so the order of the upload's fields is checked too. Each
        // value arrives as text: the level 88.5 is sent as "88".
        EXPECT_EQ(q[7], json::array({"server_id", "12"}));
        EXPECT_EQ(q[8], json::array({"server_name", "S&1"}));
        EXPECT_EQ(q[9], json::array({"server_time", "1700000000"}));
        EXPECT_EQ(q[10], json::array({"role_id", "123456789"}));
        EXPECT_EQ(q[11], json::array({"role_name", "名字"}));
        EXPECT_EQ(q[12], json::array({"role_level", "88"}));
    }
    // Without this, a loop that skipped every record would pass.
    EXPECT_TRUE(found);
}
