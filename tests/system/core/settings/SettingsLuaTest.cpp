/*
 * Runs Lua snippets against the registered bindings of the settings, path, log and report classes,
 * then checks from C++ that the writes arrived. The fixture ships settings and loads them before
 * registering the bindings in a fresh Lua state. Run returns an empty string on success, so a
 * failed assert inside a snippet shows up as its error text.
 */
#include "engine/GameObject.h"
#include "support/LuaFixture.h"
#include "system/core/report/DB_lua.h"
#include "system/core/report/CSendPoint_lua.h"
#include "system/core/settings/GameData_lua.h"
#include "system/core/settings/GlobalPath_lua.h"
#include "system/core/settings/SettingsFixture.h"

using namespace settingstest;

namespace {

class SettingsLua : public SettingsFixture {
protected:
    // The base SetUp goes first because Ship writes into the resource folder it chooses, and its
    // resets would discard anything loaded earlier.
    void SetUp() override {
        SettingsFixture::SetUp();
        Ship(nlohmann::ordered_json{{"bigVersion", 3},
                                    {"bundleVersionCode", 1},
                                    {"packgeType", 5},
                                    {"platformMacro", 9},
                                    {"server_host", "s.example"},
                                    {"content_host", "c.example"}});
        GameData::getInstance()->Init();
        RegisterGameData(lua.L());
        RegisterGlobalPath(lua.L());
        RegisterCSendPoint(lua.L());
        RegisterDB(lua.L());
    }
    std::string Run(const std::string& code) { return lua.Run(code); }
    // Each test object has its own Lua state, so globals set by one snippet do not reach another
    // test.
    support::LuaFixture lua;
};

}  // namespace

TEST_F(SettingsLua, GameDataFromScripts) {
    // Saved values come back as text: 5 as "5", 1.5 as "1.5" and true as "True" with a capital T.
    // Absent and deleted keys give nil. The assert on called directly after Init shows that the
    // callback runs before Init returns.
    ASSERT_EQ(Run(R"(
        local g = GameData.getInstance()
        g:Save("n", 5)
        g:Save("b", true)
        g:Save("f", 1.5)
        g:Save("s", "text")
        assert(g:GetLocalValue("n") == "5", g:GetLocalValue("n"))
        assert(g:GetLocalValue("b") == "True")
        assert(g:GetLocalValue("f") == "1.5")
        assert(g:GetLocalValue("s") == "text")
        assert(g:GetLocalValue("absent") == nil)
        assert(g:GetSourceValue(GameData.key_bigVersion) == "3")
        g:Delete("s")
        assert(g:GetLocalValue("s") == nil)
        local called = false
        GameData():Init(function() called = true end)
        assert(called)
        GameData.key_bigVersion = "bigVersion2"
    )"),
              "");
    EXPECT_EQ(GameData::key_bigVersion, "bigVersion2");
    // The snippet changed a static that the whole process shares, so the usual key name is put
    // back before further lookups.
    GameData::key_bigVersion = "bigVersion";
    EXPECT_EQ(GameData::getInstance()->GetLocalValue("n"), "5");
    EXPECT_NE(Run("GameData.getInstance():Save('t', {})"), "");  // a table is refused with a script error
}

TEST_F(SettingsLua, GlobalPathFlagsAndAddresses) {
    // The shipped hosts reappear in the addresses: server_host in LogUrl and the notice link,
    // content_host in AssetsUrl, which ends in the platType value "i". The second argument of
    // NoticeListLink becomes the s parameter.
    ASSERT_EQ(Run(R"(
        assert(GlobalPath.frameLimit == 30)
        assert(GlobalPath.package_type == 5)
        assert(GlobalPath.platType == "i")
        assert(GlobalPath.LogUrl == "https://s.example/zt/logClient/", GlobalPath.LogUrl)
        assert(GlobalPath.AssetsUrl == "https://c.example/data/assets/i/")
        assert(GlobalPath.NoticeListLink("", "12") == "https://s.example/zt/notice/login_notice?t=1&s=12")
        assert(GlobalPath.GetStatisticsLink(1) == "")
        -- not reachable from the scripts
        assert(GlobalPath.ApplyHotfixUrl == nil)
        assert(GlobalPath.PATH_LUA == nil and GlobalPath.protocol == nil and GlobalPath.domain == nil)
        GlobalPath.isReLogin = true
        GlobalPath.ServerListCache = "list"
        GlobalPath.lua_encry_key = "pw"
    )"),
              "");
    EXPECT_TRUE(GlobalPath::isReLogin);
    // The script name differs from the C++ one: ServerListCache writes m_serverList. Likewise
    // lua_encry_key is a plain field in Lua but is read through a function here.
    EXPECT_EQ(GlobalPath::m_serverList, "list");
    EXPECT_EQ(GlobalPath::lua_encry_key(), "pw");
    EXPECT_NE(Run("GlobalPath.package_type = 4"), "");  // read-only
}

TEST_F(SettingsLua, DBAndSendPoint) {
    engine::GameObject::Create("Main Camera");
    // Creating the object may log, so the list is emptied to leave just what the snippet causes.
    logs.clear();
    ASSERT_EQ(Run(R"(
        assert(DB.IsActive == true and DB.IsActiveHttp == false)
        assert(DB.HTTP_COUNT_MAX == 1000 and DB.HTTP_INTERVAL == 1)
        DB.Log("from lua")
        DB.LogWarning("warned", 0)
        DB.AddIgnoreItem("skip me")
        local db = DB.getInstance()
        assert(db ~= nil)
        db:SendLogByHttp("c", "s")
        DB.HTTP_INTERVAL = 5
        assert(DB.LOG_FILE_SIZE == nil)
        assert(type(CSendPoint.SendPointData) == "function")
    )"),
              "");
    // The message is matched together with its level prefix, which shows that the script call went
    // through DB and not straight to the engine log.
    EXPECT_TRUE(Logged(engine::LogType::Log, " -> Log: from lua"));
    EXPECT_TRUE(Logged(engine::LogType::Warning, " -> Warning: warned"));
    EXPECT_EQ(DB::ignoreList.size(), 1u);
    // The snippet first read 1 and then assigned 5, so the assignment reached the C++ static and
    // not just the Lua table.
    EXPECT_EQ(DB::HTTP_INTERVAL, 5);
    EXPECT_TRUE(DB::mInstance);
}
