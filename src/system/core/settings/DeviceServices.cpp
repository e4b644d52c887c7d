/*
 * Works out a channel id and a device id from local settings, build type and engine facts, without
 * asking an installed DeviceServices.
 */
#include "system/core/settings/DeviceServices.h"

#include <openssl/rand.h>

#include <cstdio>

#include "engine/Application.h"
#include "engine/DeviceFacts.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/ServerConfig.h"

std::string DeviceServices::SettingsChannelID() {
    // The locally stored channel id of test builds, else the market number.
    std::string local;
    // The external-test setting wins over the package type; other builds do not read a local id at
    // all.
    if (GlobalPath::external_test()) {
        local = GameData::getInstance()->GetLocalValue(GameData::key_external_channel_id).value_or("");
    } else if (GlobalPath::package_type() == 1) {
        local = GameData::getInstance()->GetLocalValue(GameData::key_internal_channel_id).value_or("");
    }
    if (!local.empty()) return local;
    return std::to_string(ServerConfig::m_market);
}

std::string DeviceServices::SettingsDeviceID() {
    auto p = engine::Application::GetPlatform();
    bool phone = p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer;
    const std::string& engineId = engine::DeviceFacts::GetDeviceUniqueIdentifier();
    // Off the phones the engine's id is passed over here and returned only if random bytes cannot
    // be had, in which case nothing is saved.
    if (phone && !engineId.empty()) return engineId;
    auto kept = GameData::getInstance()->GetLocalValue("local_device_id");
    if (kept && !kept->empty()) return *kept;
    unsigned char raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1) return engineId;
    // 32 digits and a terminator: each snprintf writes two digits and a zero that the next one
    // overwrites, the last at index 32.
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", raw[i]);
    std::string id(hex, 32);
    // The editor keeps none: each call there makes a new one.
    if (!engine::Application::IsEditor()) GameData::getInstance()->Save("local_device_id", id);
    return id;
}
