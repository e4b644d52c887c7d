#include "system/core/report/ErrorUpload.h"

#include "engine/WebRequest.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/core/settings/CertificateCheck.h"
#include "system/core/settings/DeviceServices.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/RoleData.h"
#include "system/core/settings/ServerConfig.h"
#include "system/core/util/Util.h"

using engine::LogType;

bool ErrorUpload::BuildQuery(const std::string& pairText, std::string& query) {
    auto add = [&query](const char* key, const std::string& value) {
        query += key;
        query += engine::WebRequest::EscapeURL(value);
    };
    DeviceServices& device = DeviceServices::Get();
    query.clear();
    add("error_info=", pairText);
    add("&platform=", std::to_string(GlobalPath::platform_macro()));
    add("&package_type=", std::to_string(GlobalPath::package_type()));
    add("&channel=", device.GetChannelID());
    add("&phone_model=", device.GetModel());
    add("&avail_memory=", device.GetAvailMemory());
    add("&system_version=", device.GetOS());
    add("&server_id=", std::to_string(ServerConfig::serverId()));
    std::string text;
    if (!ServerConfig::TryServerName(text)) return false;
    add("&server_name=", text);
    // Fails (throws) when the scripts give no integer time: the upload is dropped.
    const int32_t t = TimeManager::GetServerTime();
    add("&server_time=", std::to_string(t));
    if (!RoleData::TryRoleId(text)) return false;
    add("&role_id=", text);
    if (!RoleData::TryNickname(text)) return false;
    add("&role_name=", text);
    add("&role_level=", std::to_string(RoleData::level()));
    add("&big_ver=", GameData::getInstance()->GetLocalValue(GameData::key_bigVersion).value_or(""));
    add("&mini_ver=", GameData::getInstance()->GetLocalValue(GameData::key_miniVersion).value_or(""));
    int32_t pt = GlobalPath::package_type();
    add("&plat=", pt == 4 ? "a" : pt == 5 ? "i" : pt == 6 ? "y" : "");
    return true;
}

void ErrorUpload::Upload(DB& log, const std::string& condition, const std::string& stackTrace, LogType) {
    // Building the address reads the build settings, and an unreadable one
    // logs an error: that error must not start another upload step here.
    if (m_buildingUrl) return;
    m_buildingUrl = true;
    const std::string logUrl = GlobalPath::LogUrl();
    m_buildingUrl = false;
    if (logUrl.empty()) return;
    // "At most HTTP_COUNT_MAX entries": a negative limit lets nothing through.
    if (DB::HTTP_COUNT_MAX < 0 || log.mHttpLogCache.size() > size_t(DB::HTTP_COUNT_MAX)) return;
    if (log.mLastSendTimeHttp > 0 && Util::getS() - log.mLastSendTimeHttp < DB::HTTP_INTERVAL) return;
    if (!log.mLocalLogError.empty()) {
        log.mLocalLogError.pop_front();
        return;
    }
    for (const auto& item : DB::ignoreList) {
        if (condition.find(item) != std::string::npos || stackTrace.find(item) != std::string::npos) return;
    }
    const std::string pairText = condition + ":" + stackTrace;
    const std::string key = Util::GetMD5HashCode(pairText);
    if (log.mHttpLogCache.count(key)) return;
    // The key goes in first: the queries below log, and an error must never
    // re-enter its own upload.
    log.mHttpLogCache.emplace(key, "");

    engine::Ref<DB> keep(&log);
    std::string query;
    bool built = false;
    try {
        built = BuildQuery(pairText, query);
    } catch (...) {
        built = false;
    }
    if (!built) {
        if (keep) log.mHttpLogCache.erase(key);
    } else {
        auto request = engine::WebRequest::Get(logUrl + "?" + query);
        CertificateCheck::Attach(*request);
        request->Send();  // the answer is not looked at
    }
    if (keep) log.mLastSendTimeHttp = Util::getS();
}
