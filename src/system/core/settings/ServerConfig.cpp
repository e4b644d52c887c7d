/*
 * Defines the static session settings, fills part of them with test values, and asks the scripts
 * for the current server. initLocalTest reads its configurable values through Setting and assigns
 * the fields directly, without the setters. The server id and name are not kept in fields: each
 * request goes through ScriptQuery.
 */
#include "system/core/settings/ServerConfig.h"

#include "engine/LocalStore.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/ScriptQuery.h"
#include "system/core/util/UtilObject.h"

std::string ServerConfig::IMEI;
std::string ServerConfig::switchingUserInfo;
// These four start at -1 while the other integers start at 0; ResetForTests has to keep that
// difference.
int32_t ServerConfig::accID = -1, ServerConfig::reg_sdk_type = -1, ServerConfig::sdk_type = -1,
        ServerConfig::fc_type = -1;
std::string ServerConfig::adv_type, ServerConfig::reg_area;
std::string ServerConfig::clientPath;
std::string ServerConfig::m_sId;
std::string ServerConfig::m_serverURL;
std::string ServerConfig::m_key;
int32_t ServerConfig::m_market = 0;
std::string ServerConfig::m_channel;
std::string ServerConfig::m_paltform;
std::string ServerConfig::m_sign;
int32_t ServerConfig::m_isp = 0;
std::string ServerConfig::m_ip;
std::string ServerConfig::m_flag;
std::string ServerConfig::m_time;
int32_t ServerConfig::m_single_chatPort = 0;
int32_t ServerConfig::m_single_port = 0;
std::string ServerConfig::m_single_chatServer, ServerConfig::m_single_server;
std::string ServerConfig::m_cdn_server;
std::string ServerConfig::m_center_server;
std::string ServerConfig::m_userID;

namespace {
// A local value wins over a source value even when it is an empty text, because only its presence
// is tested. A key found in neither place gives an empty text.
std::string Setting(const std::string& key) {
    GameData* gd = GameData::getInstance();
    if (auto v = gd->GetLocalValue(key)) return *v;
    return gd->GetSourceValue(key).value_or("");
}
}  // namespace

// Repeats the initial values by hand, so a new static field has to be added here as well as to the
// definitions above.
void ServerConfig::ResetForTests() {
    IMEI.clear();
    switchingUserInfo.clear();
    accID = reg_sdk_type = sdk_type = fc_type = -1;
    adv_type.clear();
    reg_area.clear();
    clientPath.clear();
    m_sId = m_serverURL = m_key = m_channel = m_paltform = m_sign = m_ip = m_flag = m_time = "";
    m_market = m_isp = m_single_chatPort = m_single_port = 0;
    m_single_chatServer = m_single_server = m_cdn_server = m_center_server = m_userID = "";
}

// Not a full reset: fields it does not assign, such as IMEI, accID and m_single_chatServer, keep
// what they held before.
void ServerConfig::initLocalTest() {
    const std::string center = Setting(key_test_center_host);
    clientPath = Setting(key_test_client_path);
    m_sId = "";
    m_serverURL = "http://" + center +
                  "/vemk/api/check_session.php?r=drelvan&platform={0}&channel={1}&timestamp={2}&openid={3}&sign={4}"
                  "&flag={5}&v={6}";
    m_key = Setting(key_test_login_key);
    m_market = 0;
    m_channel = "drelvan";
    m_paltform = "test";
    m_sign = "test";
    m_isp = 0;
    m_ip = Setting(key_test_login_ip);
    m_flag = "hi";
    m_time = "5415422";
    m_single_port = 8080;
    m_cdn_server = center;
    m_center_server = center;
    m_userID = engine::LocalStore::GetString("login_username", "fk");
}

int32_t ServerConfig::serverId() {
    return UtilObject::ToInt32(ScriptQuery::CallFunctionByName("biz_createRole_mgr.GetSerId"));
}

bool ServerConfig::TryServerName(std::string& out) {
    script::Value v = ScriptQuery::CallFunctionByName("biz_createRole_mgr.GetSerNickName");
    if (v.IsNone()) return false;
    out = ScriptQuery::TextOf(v);
    return true;
}

std::string ServerConfig::serverName() {
    // Stays empty when TryServerName returns false, so no separate failure branch is needed.
    std::string s;
    TryServerName(s);
    return s;
}
