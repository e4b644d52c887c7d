/*
 * Answers questions about the device and the package, such as channel, device id, version code and
 * model, through replaceable functions. Each getter calls the function installed for it, or falls
 * back to a default drawn from the settings, the engine or a fixed value. The installed functions
 * share one Slots object, which Reset empties so that the defaults apply again.
 */
#include "system/core/settings/PlatformServices.h"

#include <openssl/rand.h>

#include <cstdio>

#include "engine/Application.h"
#include "engine/SystemInfo.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/ServerConfig.h"

namespace {

struct Slots {
    PlatformServices::TextFn channel, device, model, memory, os;
    PlatformServices::IntFn versionCode;
};

// A function-local static is built on first use, so a setter also works when called during the
// start-up of another file's statics.
Slots& S() {
    static Slots s;
    return s;
}

}  // namespace

void PlatformServices::SetChannelID(TextFn fn) { S().channel = std::move(fn); }
void PlatformServices::SetVersionCode(IntFn fn) { S().versionCode = std::move(fn); }
void PlatformServices::SetDeviceID(TextFn fn) { S().device = std::move(fn); }
void PlatformServices::SetModel(TextFn fn) { S().model = std::move(fn); }
void PlatformServices::SetAvailMemory(TextFn fn) { S().memory = std::move(fn); }
void PlatformServices::SetOS(TextFn fn) { S().os = std::move(fn); }
void PlatformServices::Reset() { S() = Slots{}; }

std::string PlatformServices::DefaultChannelID() {
    // The locally stored channel id of test builds, else the market number.
    std::string local;
    // The external-test flag is looked at first, so with it set the internal channel id is not
    // consulted even for package type 1. An empty stored id counts as none.
    if (GlobalPath::external_test()) {
        local = GameData::getInstance()->GetLocalValue(GameData::key_external_channel_id).value_or("");
    } else if (GlobalPath::package_type() == 1) {
        local = GameData::getInstance()->GetLocalValue(GameData::key_internal_channel_id).value_or("");
    }
    if (!local.empty()) return local;
    return std::to_string(ServerConfig::m_market);
}

std::string PlatformServices::DefaultDeviceID() {
    auto p = engine::Application::GetPlatform();
    bool phone = p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer;
    const std::string& engineId = engine::SystemInfo::GetDeviceUniqueIdentifier();
    // The engine's identifier is used only on phones. Other platforms, and phones that report
    // none, get a random id kept in the local settings.
    if (phone && !engineId.empty()) return engineId;
    auto kept = GameData::getInstance()->GetLocalValue("local_device_id");
    if (kept && !kept->empty()) return *kept;
    unsigned char raw[16];
    // Without random bytes the engine's identifier is returned, even if empty. Nothing is saved,
    // so the next call tries again.
    if (RAND_bytes(raw, sizeof raw) != 1) return engineId;
    char hex[33];
    // Each byte becomes two digits, 10 giving "0a", so the id always has 32 characters. Every
    // snprintf also writes a terminator that the next one overwrites; the last lands in hex[32],
    // hence the size of 33.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", raw[i]);
    std::string id(hex, 32);
    // Saved so that later calls and runs report the same device; losing the local settings means a
    // new id.
    GameData::getInstance()->Save("local_device_id", id);
    return id;
}

std::string PlatformServices::GetChannelID() { return S().channel ? S().channel() : DefaultChannelID(); }

int32_t PlatformServices::GetVersionCode() { return S().versionCode ? S().versionCode() : 0; }

std::string PlatformServices::GetDeviceID() { return S().device ? S().device() : DefaultDeviceID(); }

std::string PlatformServices::GetModel() {
    // An installed function answers without the log line; only the engine's fallback value is
    // logged.
    if (S().model) return S().model();
    std::string m = engine::SystemInfo::GetDeviceModel();
    DB::LogWarning("PhoneInfoAndroid.GetModel() -------- " + m);
    return m;
}

std::string PlatformServices::GetAvailMemory() {
    if (S().memory) return S().memory();
    std::string m = "0";  // nothing reported by a native SDK yet
    DB::LogWarning("PhoneInfoAndroid.GetAvailMemory() -------- " + m);
    return m;
}

std::string PlatformServices::GetOS() {
    if (S().os) return S().os();
    std::string os = engine::SystemInfo::GetOperatingSystem();
    DB::LogWarning("PhoneInfoAndroid.GetOS() -------- " + os);
    return os;
}
