/*
 * Checks two routes by which ServerConfig and RoleData obtain their values. The login test ships a
 * settings file, lets GameData load it and has initLocalTest copy the values into the static
 * fields. The number test replaces the script side with a double whose answer changes per case,
 * and compares both the converted number and the error log.
 */
#include "engine/LocalStore.h"
#include "system/core/settings/RoleData.h"
#include "system/core/settings/SettingsFixture.h"

using namespace settingstest;

namespace {
class ServerConfigTest : public SettingsFixture {};
}  // namespace

// The test host, key, address and developer folder are settings.
TEST_F(ServerConfigTest, TestLoginValuesComeFromTheSettings) {
    Ship(nlohmann::ordered_json{{"bigVersion", 1},
                                {"bundleVersionCode", 1},
                                {"test_center_host", "center.example:8080"},
                                {"test_login_key", "0123456789abcdef0123456789abcdef"},
                                {"test_login_ip", "10.1.2.3"},
                                {"test_client_path", "/dev/lua"}});
    // GameData has to load the shipped file first, because initLocalTest takes its values from the
    // loaded settings.
    GameData::getInstance()->Init();
    ServerConfig::initLocalTest();
    EXPECT_EQ(ServerConfig::m_serverURL,
              "http://center.example:8080/vemk/api/check_session.php?r=drelvan&platform={0}&channel={1}&timestamp={2}"
              "&openid={3}&sign={4}&flag={5}&v={6}");
    EXPECT_EQ(ServerConfig::m_key, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(ServerConfig::m_ip, "10.1.2.3");
    EXPECT_EQ(ServerConfig::clientPath, "/dev/lua");
    EXPECT_EQ(ServerConfig::m_center_server, "center.example:8080");
    EXPECT_EQ(ServerConfig::m_cdn_server, "center.example:8080");
    EXPECT_EQ(ServerConfig::m_channel, "drelvan");
    EXPECT_EQ(ServerConfig::m_single_port, 8080);
    EXPECT_EQ(ServerConfig::m_time, "5415422");
    EXPECT_EQ(ServerConfig::m_userID, "fk");
    EXPECT_EQ(ServerConfig::accID, -1);
    // With no stored name the user was "fk". The second initLocalTest picks up the stored one, so
    // the name is looked up again on each call.
    engine::LocalStore::SetString("login_username", "player7");
    ServerConfig::initLocalTest();
    EXPECT_EQ(ServerConfig::m_userID, "player7");
}

TEST_F(ServerConfigTest, NumberQueriesAreLenient) {
    script::Value answer;
    std::vector<script::Value> seenArgs;
    // The lambda holds answer and seenArgs by reference, so the loop can change the reply without
    // installing a new double. Both are declared before the double and therefore outlive it.
    support::ScriptQueryDouble scripts([&](const std::string&, const std::vector<script::Value>& args) {
        seenArgs = args;
        return answer;
    });
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. An empty answer is a silent 0,
    // while text that is no number gives 0 and an error.
    struct Case {
        script::Value answer;
        int32_t id;
        bool error;
    } cases[] = {{script::Value(std::string("12")), 12, false},
                 {script::Value(12), 12, false},
                 {script::Value(2.5), 2, false},
                 {script::Value(3.5), 4, false},
                 {script::Value(), 0, false},
                 {script::Value(std::string("x1")), 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.Describe());
        answer = c.answer;
        // The error check below accepts any text, so an error left from the previous case would
        // count for this one.
        logs.clear();
        EXPECT_EQ(ServerConfig::serverId(), c.id);
        EXPECT_EQ(Logged(engine::LogType::Error, ""), c.error);
    }
    answer = script::Value(50);
    EXPECT_EQ(RoleData::gold(), 50);
    ASSERT_EQ(seenArgs.size(), 1u);
    EXPECT_EQ(seenArgs[0].AsInteger(), 1);
}
