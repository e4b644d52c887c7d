/*
 * Builds a PCChannelSettings by laying stored values over the defaults written in the class. Read
 * takes the keys one after another: Stored fetches the raw text, a check decides whether it is
 * usable, and only then is the field assigned. An absent key keeps the default silently, while a
 * bad one keeps it with a warning through Refuse. The checks don't depend on each other, so one
 * bad setting leaves the rest to be read as usual.
 */
#include "system/platform/PCChannelSettings.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "engine/Application.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"

namespace {

// The shipped value is asked for only when there is no local one. A local value that is present
// but empty still counts as found, so it hides the shipped one.
std::optional<std::string> Stored(const char* key) {
    GameData* data = GameData::getInstance();
    std::optional<std::string> v = data->GetLocalValue(key);
    if (!v) v = data->GetSourceValue(key);
    return v;
}

void Refuse(const char* key, const std::string& why) {
    DB::LogWarning(std::string("PCChannelSettings ") + key + " " + why + "; the default stays");
}

// The address is normalised into a separate string, so a refused value leaves target as it was.
void ReadUrl(const char* key, std::string& target) {
    const auto v = Stored(key);
    if (!v) return;
    std::string url;
    if (PCChannelSettings::NormalizeBaseUrl(*v, url)) {
        target = std::move(url);
        return;
    }
    Refuse(key, "is not an http:// or https:// base address: " + *v);
}

void ReadText(const char* key, std::string& target) {
    const auto v = Stored(key);
    if (!v) return;
    if (v->empty()) {
        Refuse(key, "is empty");
        return;
    }
    target = *v;
}

// The whole text must be the number: "5000" is taken, while "5000ms", " 5000", "0" and a number
// too large for 32 bits are refused and leave target alone.
void ReadPositive(const char* key, int32_t& target) {
    const auto v = Stored(key);
    if (!v) return;
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    if (ec == std::errc() && end == v->data() + v->size() && n > 0)
        target = n;
    else
        Refuse(key, "is not a positive whole number: " + *v);
}

// An empty text passes too, so the caller checks the length itself.
bool AllAlnum(std::string_view s) {
    for (unsigned char c : s)
        if (!std::isalnum(c)) return false;
    return true;
}

}  // namespace

bool PCChannelSettings::NormalizeBaseUrl(std::string_view text, std::string& out) {
    std::string_view rest;
    if (text.starts_with("https://")) {
        rest = text.substr(8);
    } else if (text.starts_with("http://")) {
        rest = text.substr(7);
    } else {
        return false;
    }
    const size_t hostEnd = rest.find('/');
    const std::string_view host = rest.substr(0, hostEnd);
    if (host.empty() || host.find('@') != std::string_view::npos) return false;
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7F || c == '?' || c == '#' || c == '\\') return false;
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    out.assign(text);
    return true;
}

PCChannelSettings PCChannelSettings::Read() {
    PCChannelSettings s;
    if (const auto v = Stored(key_xo_app_id)) {
        int64_t id = 0;
        const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), id);
        if (ec == std::errc() && end == v->data() + v->size() && id >= 0)
            s.xoAppId = id;
        else
            Refuse(key_xo_app_id, "is not a whole number: " + *v);
    }
    ReadUrl(key_xo_login_url, s.xoLoginUrl);
    ReadUrl(key_xo_api_url, s.xoApiUrl);
    ReadUrl(key_xo_goods_url, s.xoGoodsUrl);
    if (const auto v = Stored(key_xo_report_salt)) {
        if (v->size() == kReportSaltLength)
            s.xoReportSalt = *v;
        else
            Refuse(key_xo_report_salt, "must hold " + std::to_string(kReportSaltLength) + " characters");
    }
    ReadPositive(key_xo_ws_timeout_ms, s.xoWsTimeoutMs);
    ReadPositive(key_xo_ws_max_message_bytes, s.xoWsMaxMessageBytes);
    ReadUrl(key_rux_login_url, s.ruxLoginUrl);
    ReadUrl(key_rux_center_url, s.ruxCenterUrl);
    ReadUrl(key_rux_engine_center_url, s.ruxEngineCenterUrl);
    ReadUrl(key_rux_stats_url, s.ruxStatsUrl);
    ReadUrl(key_rux_pay_page_url, s.ruxPayPageUrl);
    ReadText(key_rux_gkey, s.ruxGkey);
    ReadText(key_rux_cloud_gkey, s.ruxCloudGkey);
    ReadText(key_rux_gid, s.ruxGid);
    ReadText(key_rux_dept, s.ruxDept);
    if (const auto v = Stored(key_rux_pay_key)) {
        // The key itself is never logged.
        if (v->size() == kPayKeyLength && AllAlnum(*v))
            s.ruxPayKey = *v;
        else
            Refuse(key_rux_pay_key, "must be " + std::to_string(kPayKeyLength) + " letters and digits");
    }
    // The folder default has to be in place before ReadText, which leaves its target untouched
    // when the key is absent or empty.
    s.ruxNativeDir = engine::Application::GetStreamingAssetsPath();
    ReadText(key_rux_native_dir, s.ruxNativeDir);
    s.ruxBrowserPath = engine::Application::GetStreamingAssetsPath() + "/WebBrowser";
    ReadText(key_rux_browser_path, s.ruxBrowserPath);
    return s;
}
