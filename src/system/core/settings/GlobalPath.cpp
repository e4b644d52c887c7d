/*
 * Works out the client's configuration from the settings store, the engine's folders and the
 * values scripts have set. Build settings come from the local settings and are cached in statics
 * on first successful read. They decide between release and test hosts, and S() and C() join the
 * protocol to the host for server and content addresses. The address functions append their path
 * and percent-encoded values to one of these two roots, with a few going straight to the test
 * host. GameData therefore has to be loaded before the build settings or addresses are asked for.
 */
#include "system/core/settings/GlobalPath.h"

#include <charconv>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "system/archive/ZipSupport.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/DeviceServices.h"
#include "system/core/util/Util.h"
#include "system/core/util/UtilObject.h"

namespace fs = std::filesystem;

int32_t GlobalPath::frameLimit = 30;
bool GlobalPath::is_lua_encry = true;
std::string GlobalPath::pv_version = "pc_20260408";
bool GlobalPath::isReLogin = false;
bool GlobalPath::isReSelect = false;
bool GlobalPath::isRelease = true;
bool GlobalPath::isSyncAtlas = false;
bool GlobalPath::isSyncTU = false;
bool GlobalPath::isBackground = false;
bool GlobalPath::isOpenPush = true;
std::string GlobalPath::cdnUrlProvided;
bool GlobalPath::isInitedGame = false;
// The platform needs a separate flag to tell whether it was taken, since 0 may be a real platform
// number.
int32_t GlobalPath::m_platform = 0;
bool GlobalPath::m_platformTaken = false;
std::string GlobalPath::m_serverList;
// In the cached build settings, 0 and false stand for "not known yet", so these values are looked
// up again on the next call.
int32_t GlobalPath::m_package_type = 0;
int32_t GlobalPath::m_platform_macro = 0;
bool GlobalPath::m_hotfix_flag = false;
bool GlobalPath::m_external_test = false;
std::string GlobalPath::m_lua_encry_key;

namespace {
std::string Esc(const std::string& v) { return engine::WebRequest::EscapeURL(v); }

}  // namespace

// These values repeat the initialisers above, so a changed default or a new static has to be
// entered in both places. The archive limits live in ZipSupport and are put back to its built-in
// values here too.
void GlobalPath::ResetForTests() {
    frameLimit = 30;
    is_lua_encry = true;
    pv_version = "pc_20260408";
    isReLogin = isReSelect = isSyncAtlas = isSyncTU = isBackground = isInitedGame = false;
    isRelease = isOpenPush = true;
    cdnUrlProvided.clear();
    m_platform = 0;
    m_platformTaken = false;
    m_serverList.clear();
    m_package_type = m_platform_macro = 0;
    m_hotfix_flag = m_external_test = false;
    m_lua_encry_key.clear();
    ZipSupport::SetLimits({});
}

// The local copy wins over the shipped one by presence, not by content: a key stored locally with
// an empty text gives "" and does not fall back to the shipped value. A key found in neither copy
// also gives "".
std::string GlobalPath::Setting(const std::string& key) {
    GameData* gd = GameData::getInstance();
    if (auto v = gd->GetLocalValue(key)) return *v;
    return gd->GetSourceValue(key).value_or("");
}

// The first non-empty value is kept, so later changes to the setting have no effect on it. While
// the cache is empty, each call reads the setting again, and passing an empty text to
// set_lua_encry_key brings the setting back into use.
std::string GlobalPath::lua_encry_key() {
    if (m_lua_encry_key.empty()) m_lua_encry_key = Setting(key_lua_encry_key);
    return m_lua_encry_key;
}

void GlobalPath::set_lua_encry_key(const std::string& key) { m_lua_encry_key = key; }

// Each limit is replaced on its own, so one bad setting does not discard the other two. Calling
// this again starts from the built-in values, not from the limits set before.
void GlobalPath::ApplyArchiveLimits() {
    ZipSupport::Limits limits;  // the built-in values
    auto take = [](const std::string& key, uint64_t& into) {
        const std::string text = Setting(key);
        if (text.empty()) return;
        uint64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars accepts no leading blank or sign and stops at the first character that is not
        // a digit, so the end check is what rejects trailing text: "100MB" parses as 100 but
        // leaves "MB" over. A number beyond 64 bits is caught through ec. `into` is still
        // untouched at this point, so the warning names the built-in value.
        if (ec != std::errc() || end != text.data() + text.size() || value == 0) {
            engine::Log::Warning("GlobalPath: the setting " + key + " = '" + text +
                                 "' is not a positive integer; the built-in " + std::to_string(into) + " stays");
            return;
        }
        into = value;
    };
    take(key_zip_max_entry_bytes, limits.entryBytes);
    take(key_zip_max_archive_bytes, limits.archiveBytes);
    take(key_zip_max_ratio, limits.ratio);
    ZipSupport::SetLimits(limits);
}

GlobalPath::ScriptLimits GlobalPath::ReadScriptLimits() {
    ScriptLimits limits;
    // The built-in value is passed in as text for the message only; the "10" and "1024" below must
    // follow the defaults in ScriptLimits.
    auto bad = [](const std::string& key, const std::string& text, const std::string& builtIn) {
        engine::Log::Warning("GlobalPath: the setting " + key + " = '" + text +
                             "' is not a number of 0 or more; the built-in " + builtIn + " stays");
    };
    if (const std::string text = Setting(key_script_callback_seconds); !text.empty()) {
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Written as !(value >= 0) so that "nan", which from_chars can parse, is rejected along
        // with negative numbers. The upper bound catches "inf". "2.5" and "0" pass, and "10s"
        // fails the end check.
        if (ec != std::errc() || end != text.data() + text.size() || !(value >= 0) || value > 1e9)
            bad(key_script_callback_seconds, text, "10");
        else
            limits.callbackSeconds = value;
    }
    if (const std::string text = Setting(key_script_memory_mb); !text.empty()) {
        uint64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The largest accepted value, 2^32 MiB, is 2^52 bytes, so a conversion to bytes still fits
        // in 64 bits.
        if (ec != std::errc() || end != text.data() + text.size() || value > (uint64_t{1} << 32))
            bad(key_script_memory_mb, text, "1024");
        else
            limits.memoryMB = value;
    }
    const std::string full = Setting(key_script_full_libraries);
    // "True" is the text GameData gives for a JSON boolean; the other two forms cover a value
    // stored as the text "true" or as the number 1.
    if (full == "True" || full == "true" || full == "1") {
        if (IsReleaseBuild())
            engine::Log::Warning("GlobalPath: " + key_script_full_libraries +
                                 " is ignored in a release build; scripts keep the confined libraries");
        else
            limits.fullLibraries = true;
    }
    return limits;
}

int32_t GlobalPath::platform() {
    if (!m_platformTaken) {
        m_platform = static_cast<int32_t>(engine::Application::GetPlatform());
        m_platformTaken = true;
    }
    return m_platform;
}

// Marking the value as taken keeps platform() from replacing it with the engine's number, even
// when this runs before the first read.
void GlobalPath::set_platform(int32_t value) {
    m_platform = value;
    m_platformTaken = true;
}

// --- build settings ---

int32_t GlobalPath::package_type() {
    // Only the local copy is consulted here, without the fallback to the shipped settings that
    // Setting() has. A non-zero result stays for the rest of the run, so saving another package
    // type later does not change the answer.
    if (m_package_type != 0) return m_package_type;
    m_package_type = UtilObject::ToInt32(GameData::getInstance()->GetLocalValue(GameData::key_packgeType));
    return m_package_type;
}

int32_t GlobalPath::platform_macro() {
    if (m_platform_macro != 0) return m_platform_macro;
    m_platform_macro = UtilObject::ToInt32(GameData::getInstance()->GetLocalValue(GameData::key_platformMacro));
    return m_platform_macro;
}

bool GlobalPath::hotfix_flag() {
    // Only true is kept. While the flag is false each call reads the setting again, so turning it
    // on takes effect at once, but turning it off after it was seen as true does not.
    if (m_hotfix_flag) return true;
    m_hotfix_flag = UtilObject::ToBool(GameData::getInstance()->GetLocalValue(GameData::key_hotfix_flag));
    return m_hotfix_flag;
}

bool GlobalPath::external_test() {
    if (m_external_test) return true;
    // Only the text "1" counts, which a stored number 1 also reads as. A JSON boolean true reads
    // as "True" and leaves the flag off.
    m_external_test = GameData::getInstance()->GetLocalValue(GameData::key_external_test).value_or("") == "1";
    return m_external_test;
}

bool GlobalPath::IsInternalNotSDK() { return package_type() == INT_N; }

// Every macro other than Android and iOS, including 0 for a missing setting, gives "windows".
std::string GlobalPath::GetPlantformName() {
    switch (platform_macro()) {
        case PLAT_AND:
            return "android";
        case PLAT_IOS:
            return "ios";
        default:
            return "windows";
    }
}

// One letter per download family, used as the plat parameter and as a folder name in the content
// addresses. INT_N, INT_A and AND share "a", INT_I and IOS_L share "i", while IOS_P and WIN have
// their own. An unknown type gives an empty text.
std::string GlobalPath::platType() {
    switch (package_type()) {
        case 1:
        case 2:
        case 4:
            return "a";
        case 3:
        case 5:
            return "i";
        case 6:
            return "y";
        case 7:
            return "w";
        default:
            return "";
    }
}

// The three parts are joined without a separator: channel "12", big version "3" and version code
// 45 give "12345". A missing big version simply drops out.
std::string GlobalPath::mark() {
    return DeviceServices::Get().GetChannelID() +
           GameData::getInstance()->GetLocalValue(GameData::key_bigVersion).value_or("") +
           std::to_string(DeviceServices::Get().GetVersionCode());
}

std::string GlobalPath::protocol() { return platform_macro() == PLAT_IOS ? "https://" : "http://"; }

// The range test relies on AND to WIN being consecutive in PACKAGE_TYPE, so a new type placed
// between them becomes a release type. A package type that is missing from the settings reads as
// 0, which makes the build a development one using the test host.
bool GlobalPath::IsReleaseBuild() {
    int32_t t = package_type();
    return t >= AND && t <= WIN && !external_test();
}

std::string GlobalPath::ServerHost() { return Setting(key_server_host); }
std::string GlobalPath::ContentHost() { return Setting(key_content_host); }
std::string GlobalPath::TestHost() { return Setting(key_test_host); }

std::string GlobalPath::domain() { return IsReleaseBuild() ? ServerHost() : TestHost(); }

std::string GlobalPath::cdnDomain() {
    // A provided host takes precedence in release and test builds alike. It must be given without
    // a scheme, because C() puts the protocol in front.
    if (!cdnUrlProvided.empty()) return cdnUrlProvided;
    return IsReleaseBuild() ? ContentHost() : TestHost();
}

std::string GlobalPath::S() { return protocol() + domain(); }
std::string GlobalPath::C() { return protocol() + cdnDomain(); }

// --- folders ---

std::string GlobalPath::PATH_PERSISIONTENTDATA() { return engine::Application::GetPersistentDataPath(); }
std::string GlobalPath::PATH_STREAMINGASSETS() { return engine::Application::GetStreamingAssetsPath(); }
// The PATH_ folders end in a slash so that a file name can be appended directly; targetLuaPath and
// targetAssetPath name the same folders without it.
std::string GlobalPath::PATH_LUA() { return PATH_PERSISIONTENTDATA() + "/lua/"; }
std::string GlobalPath::PATH_ASSETBUNDLE() { return PATH_PERSISIONTENTDATA() + "/assets/"; }
std::string GlobalPath::PATH_ASSETBUNDLE_STREAMING() { return PATH_STREAMINGASSETS() + "/assets/"; }
std::string GlobalPath::PATH_GAME_DATA_ROOT() { return PATH_PERSISIONTENTDATA() + "/data_game.txt"; }
std::string GlobalPath::PATH_GAME_DATA_STREAMING() { return PATH_STREAMINGASSETS() + "/data_game.txt"; }
std::string GlobalPath::targetLuaPath() { return PATH_PERSISIONTENTDATA() + "/lua"; }
std::string GlobalPath::targetAssetPath() { return PATH_PERSISIONTENTDATA() + "/assets"; }
std::string GlobalPath::AssetRoot() { return PATH_PERSISIONTENTDATA() + "/"; }

// A file in the writable folder hides the shipped one of the same name, which is how downloaded
// bundles replace packaged ones. The streaming path is returned without a check, so a result does
// not prove that the file exists.
std::string GlobalPath::GetPathAssetBundle(const std::string& strArg) {
    std::string local = PATH_ASSETBUNDLE() + strArg;
    std::error_code ec;
    if (fs::exists(local, ec)) return local;
    return PATH_ASSETBUNDLE_STREAMING() + strArg;
}

bool GlobalPath::CheckLuaPath() {
    // With an error_code, exists() reports a failed lookup as false instead of throwing; the
    // checks below use the same form.
    std::error_code ec;
    return fs::exists(targetLuaPath(), ec);
}

bool GlobalPath::CheckAssetPath() {
    std::error_code ec;
    return fs::exists(targetAssetPath(), ec);
}

bool GlobalPath::CheckDataGamePath() {
    std::error_code ec;
    // A folder of that name does not count, unlike in the two checks above.
    return fs::is_regular_file(PATH_GAME_DATA_ROOT(), ec);
}

// --- addresses ---

std::string GlobalPath::ApplyHotfixUrl() {
    return S() + "/zt/serverNew2/mark?mark=" + Esc(mark()) + "&chid=" + Esc(DeviceServices::Get().GetChannelID());
}

std::string GlobalPath::HotfixUrl() { return S() + "/zt/version?plat=" + Esc(platType()); }
std::string GlobalPath::HotfixUrlDownload() { return C() + "/data/ztvernew/" + Esc(platType()) + "/"; }
std::string GlobalPath::FirstPackageHotfixUrlDownload() { return C() + "/data/ztver2/" + Esc(platType()) + "/"; }
std::string GlobalPath::SubPackageUrl() { return C() + "/data/subpver/" + Esc(platType()) + "/"; }
std::string GlobalPath::AssetsUrl() { return C() + "/data/assets/" + Esc(platType()) + "/"; }
std::string GlobalPath::assetFullDomain() { return C(); }

std::string GlobalPath::PackageTypeLink() {
    return S() + "/s/c?svncode=" + Esc(mark()) + "&chid=" + Esc(DeviceServices::Get().GetChannelID());
}

std::string GlobalPath::ServerListLink_Examine() {
    int32_t t = package_type();
    // This address has its own numbering for plat, unrelated to platType(): 2 for IOS_P, 1 for
    // IOS_L and 0 for all others.
    int plat = t == IOS_P ? 2 : (t == IOS_L ? 1 : 0);
    return S() + "/wund/server/serversck?plat=" + std::to_string(plat) +
           "&chid=" + Esc(DeviceServices::Get().GetChannelID());
}

std::string GlobalPath::ServerListLink_Default() {
    return S() + "/zt/serverNew2/serversrecom?mark=" + Esc(mark()) +
           "&chid=" + Esc(DeviceServices::Get().GetChannelID());
}

std::string GlobalPath::ServerGroupLink() {
    return S() + "/zt/serverNew2/serverstype?mark=" + Esc(mark()) +
           "&chid=" + Esc(DeviceServices::Get().GetChannelID());
}

std::string GlobalPath::ServerDetailLink() {
    return S() + "/zt/serverNew2/server?mark=" + Esc(mark()) + "&chid=" + Esc(DeviceServices::Get().GetChannelID());
}

std::string GlobalPath::ServerConnectSuc() {
    return S() + "/zt/serverLast?channelid=" + Esc(DeviceServices::Get().GetChannelID());
}

std::string GlobalPath::NoticeListLink(const std::string& channel, const std::string& server) {
    int32_t t = package_type();
    // t is 1 for the two iOS store types and 2 for everything else, INT_I included. An empty
    // channel or server leaves its parameter out altogether, so with server "7" and no channel the
    // query is "?t=1&s=7" on IOS_L.
    std::string url = S() + "/zt/notice/login_notice" + "?t=" + (t == IOS_L || t == IOS_P ? "1" : "2");
    if (!channel.empty()) url += "&p=" + Esc(channel);
    if (!server.empty()) url += "&s=" + Esc(server);
    return url;
}

std::string GlobalPath::GetPointLink(int32_t pStep) {
    return S() + "/zt/logClient/step?device_id=" + Esc(DeviceServices::Get().GetDeviceID()) +
           "&chid=" + Esc(DeviceServices::Get().GetChannelID()) + "&step=" + std::to_string(pStep) +
           "&tid=" + std::to_string(Util::getMs());
}

std::string GlobalPath::LogUrl() { return S() + "/zt/logClient/"; }
std::string GlobalPath::BadWordUrl() { return S() + "/zt/s_word"; }
// This address and the next are fixed to plain http and the test host, whatever the build type or
// platform.
std::string GlobalPath::HotfixUrlUpload2() { return "http://" + TestHost() + "/zt/http_get_file"; }
std::string GlobalPath::QueryMiniverUrl() { return "http://" + TestHost() + "/zt/version/lastsvn"; }
std::string GlobalPath::GetStatisticsLink(int32_t) { return ""; }
