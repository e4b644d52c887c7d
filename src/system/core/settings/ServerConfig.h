/*
 * Declares process-wide settings as static fields, with accessors for part of them, next to live
 * queries for the current server. There is one copy of each value, and the fields are public, so a
 * value can change by direct assignment as well as through a setter. initLocalTest overwrites a
 * group of them in one call, while serverId and the server name come from the scripts and have no
 * setter.
 */
#pragma once
// Session settings of the login without a platform SDK (test builds), the
// device identifier, and the current server asked from the scripts. Texts
// that are "none" before they are set read as empty.

#include <cstdint>
#include <string>

// Every member is static, so no instance is needed. The setters only assign: they check nothing,
// notify nobody and save nothing.
class ServerConfig {
public:
    // This field and those down to clientPath have no accessor pair; callers use them directly.
    static std::string IMEI;
    static std::string switchingUserInfo;
    // The start value of -1 lets a stored 0 be told apart from a field that was not set yet.
    static int32_t accID, reg_sdk_type, sdk_type, fc_type;
    static std::string adv_type, reg_area;
    static std::string clientPath;
    static std::string m_sId;
    // After initLocalTest this is a pattern that still holds numbered markers, not a finished
    // request address.
    static std::string m_serverURL;
    static std::string m_key;
    static int32_t m_market;
    static std::string m_channel;
    static std::string m_paltform;
    static std::string m_sign;
    static int32_t m_isp;
    static std::string m_ip;
    static std::string m_flag;
    static std::string m_time;
    static int32_t m_single_chatPort;
    static int32_t m_single_port;
    static std::string m_single_chatServer, m_single_server;
    // initLocalTest gives this and m_center_server the same host, but they are separate fields:
    // setting one later leaves the other as it was.
    static std::string m_cdn_server;
    static std::string m_center_server;
    static std::string m_userID;

    // The test values; the host, address, key and developer folder come from
    // the settings below (no built-in secret).
    static void initLocalTest();
    // These four are names of settings, not their values; initLocalTest looks each one up in
    // GameData. Being inline, they need no definition in the .cpp, unlike the fields above.
    static inline const std::string key_test_center_host = "test_center_host";
    static inline const std::string key_test_login_key = "test_login_key";
    static inline const std::string key_test_login_ip = "test_login_ip";
    static inline const std::string key_test_client_path = "test_client_path";

    // "biz_createRole_mgr.GetSerId", leniently an integer (0 on failure).
    static int32_t serverId();
    // "biz_createRole_mgr.GetSerNickName" as text; none when it gave nothing.
    static bool TryServerName(std::string& out);
    // Gives an empty text both for a missing name and for an empty one; use TryServerName where
    // that difference matters.
    static std::string serverName();

    // Plain accessors.
    static const std::string& sId() { return m_sId; }
    static void set_sId(const std::string& v) { m_sId = v; }
    // The text getters return references to the static fields, not copies. A reference kept from
    // serverURL() reads "x" after set_serverURL("x"), so copy the text when the old value must
    // last.
    static const std::string& serverURL() { return m_serverURL; }
    static void set_serverURL(const std::string& v) { m_serverURL = v; }
    static const std::string& key() { return m_key; }
    static void set_key(const std::string& v) { m_key = v; }
    static int32_t market() { return m_market; }
    static void set_market(int32_t v) { m_market = v; }
    static const std::string& channel() { return m_channel; }
    static void set_channel(const std::string& v) { m_channel = v; }
    static const std::string& paltform() { return m_paltform; }
    static void set_paltform(const std::string& v) { m_paltform = v; }
    static const std::string& sign() { return m_sign; }
    static void set_sign(const std::string& v) { m_sign = v; }
    static int32_t isp() { return m_isp; }
    static void set_isp(int32_t v) { m_isp = v; }
    static const std::string& ip() { return m_ip; }
    static void set_ip(const std::string& v) { m_ip = v; }
    static const std::string& flag() { return m_flag; }
    static void set_flag(const std::string& v) { m_flag = v; }
    static const std::string& time() { return m_time; }
    static void set_time(const std::string& v) { m_time = v; }
    static int32_t single_chatPort() { return m_single_chatPort; }
    static void set_single_chatPort(int32_t v) { m_single_chatPort = v; }
    static int32_t single_port() { return m_single_port; }
    static void set_single_port(int32_t v) { m_single_port = v; }
    static const std::string& single_chatServer() { return m_single_chatServer; }
    static void set_single_chatServer(const std::string& v) { m_single_chatServer = v; }
    static const std::string& single_server() { return m_single_server; }
    static void set_single_server(const std::string& v) { m_single_server = v; }
    static const std::string& cdn_server() { return m_cdn_server; }
    static void set_cdn_server(const std::string& v) { m_cdn_server = v; }
    static const std::string& center_server() { return m_center_server; }
    static void set_center_server(const std::string& v) { m_center_server = v; }
    static const std::string& userID() { return m_userID; }
    static void set_userID(const std::string& v) { m_userID = v; }

    // Class-start values (tests).
    static void ResetForTests();
};
