#pragma once
// Where the PC channels send their requests and the values the channels
// assign to the game, read from the settings store (local copy first, then
// the shipped settings). Every address is a base URL with its scheme, so a
// deployment chooses plain HTTP or HTTPS per service; a value that is not a
// usable address keeps its default with one warning.

#include <cstdint>
#include <string>
#include <string_view>

class PCChannelSettings {
public:
    // Setting names (also in the README's table).
    static constexpr const char* key_xo_app_id = "pc_xo_app_id";
    static constexpr const char* key_xo_login_url = "pc_xo_login_url";
    static constexpr const char* key_xo_api_url = "pc_xo_api_url";
    static constexpr const char* key_xo_goods_url = "pc_xo_goods_url";
    static constexpr const char* key_xo_report_salt = "pc_xo_report_salt";
    static constexpr const char* key_xo_ws_timeout_ms = "pc_xo_ws_timeout_ms";
    static constexpr const char* key_xo_ws_max_message_bytes = "pc_xo_ws_max_message_bytes";
    static constexpr const char* key_rux_login_url = "pc_rux_login_url";
    static constexpr const char* key_rux_center_url = "pc_rux_center_url";
    static constexpr const char* key_rux_engine_center_url = "pc_rux_engine_center_url";
    static constexpr const char* key_rux_stats_url = "pc_rux_stats_url";
    static constexpr const char* key_rux_pay_page_url = "pc_rux_pay_page_url";
    static constexpr const char* key_rux_gkey = "pc_rux_gkey";
    static constexpr const char* key_rux_cloud_gkey = "pc_rux_cloud_gkey";
    static constexpr const char* key_rux_gid = "pc_rux_gid";
    static constexpr const char* key_rux_dept = "pc_rux_dept";
    static constexpr const char* key_rux_pay_key = "pc_rux_pay_key";
    static constexpr const char* key_rux_native_dir = "pc_rux_native_dir";
    static constexpr const char* key_rux_browser_path = "pc_rux_browser_path";

    static constexpr size_t kReportSaltLength = 20;
    static constexpr size_t kPayKeyLength = 32;

    // Game-hall channel.
    int64_t xoAppId = 0;
    std::string xoLoginUrl = "http://127.0.0.1:9480";  // login and the signed report
    std::string xoApiUrl = "https://127.0.0.1:9443";   // buying, marks, chat check
    std::string xoGoodsUrl = "https://127.0.0.1";      // goods pictures
    std::string xoReportSalt = "XoReportSalt20Chars0";
    int32_t xoWsTimeoutMs = 5000;             // connect, upgrade and close of the hall link
    int32_t xoWsMaxMessageBytes = 64 * 1024;  // one message from the hall

    // Second channel.
    std::string ruxLoginUrl = "http://127.0.0.1:9480";         // login, pay sign, role details
    std::string ruxCenterUrl = "https://127.0.0.1:9443";       // server-info (launcher and cloud modes)
    std::string ruxEngineCenterUrl = "http://127.0.0.1:9480";  // server ids and chat check (engine library)
    std::string ruxStatsUrl = "http://127.0.0.1";              // statistics log
    std::string ruxPayPageUrl = "https://127.0.0.1";           // pay page
    std::string ruxGkey = "ruxgame";
    std::string ruxCloudGkey = "ruxcloud";
    std::string ruxGid = "0";
    std::string ruxDept = "38";
    std::string ruxPayKey = "00000000000000000000000000000000";
    std::string ruxNativeDir;    // the channel's native libraries; default the read-only data folder
    std::string ruxBrowserPath;  // the pay-page program; default <read-only data folder>/WebBrowser

    // The settings as stored now.
    static PCChannelSettings Read();

    // "http://" or "https://", a host, an optional port and path, no query,
    // fragment, blank or control character; the trailing "/" removed.
    static bool NormalizeBaseUrl(std::string_view text, std::string& out);
};
