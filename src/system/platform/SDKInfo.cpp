/*
 * Keeps the device values in static fields that the phone variants read later. SetPhoneInfo fills
 * several of them from one message and ReadBatteryLevel refreshes the battery level from the
 * platform.
 */
#include "system/platform/SDKInfo.h"

#include <charconv>
#include <vector>

#include "engine/Application.h"
#include "engine/DeviceFacts.h"
#include "system/core/log/DB.h"
#include "system/core/settings/ServerConfig.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/iosUtil.h"

std::string SDKInfo::netState = SDKInfo::NET_WIFT;
std::optional<std::string> SDKInfo::phoneModel;
std::optional<std::string> SDKInfo::systemVersion;
std::optional<std::string> SDKInfo::macAddress;
int32_t SDKInfo::availMemory = 0;
int32_t SDKInfo::totalMemory = 0;
int32_t SDKInfo::batteryLevel = 0;
int32_t SDKInfo::wifiLevel = 0;

// Leaves ServerConfig::IMEI alone, although SetPhoneInfo can write it too.
void SDKInfo::ResetForTests() {
    netState = NET_WIFT;
    phoneModel.reset();
    systemVersion.reset();
    macAddress.reset();
    availMemory = 0;
    totalMemory = 0;
    batteryLevel = 0;
    wifiLevel = 0;
}

// Takes "model~version~mac~memory" with an optional fifth field for ServerConfig::IMEI. All checks
// come before the first assignment, so a refused message changes nothing; without the fifth field
// the IMEI keeps its earlier value.
bool SDKInfo::SetPhoneInfo(const std::string& phoneInfo) {
    // Starting with one empty field keeps empty parts: "a~~c~512" gives four fields, the second
    // empty.
    std::vector<std::string> fields(1);
    for (char c : phoneInfo) {
        if (c == '~')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (fields.size() < 4) return false;
    int32_t memory = 0;
    const std::string& m = fields[3];
    auto [end, ec] = std::from_chars(m.data(), m.data() + m.size(), memory);
    if (m.empty() || ec != std::errc() || end != m.data() + m.size()) return false;
    phoneModel = fields[0];
    systemVersion = fields[1];
    macAddress = fields[2];
    availMemory = memory;
    totalMemory = engine::DeviceFacts::GetSystemMemorySize();
    if (fields.size() >= 5) ServerConfig::IMEI = fields[4];
    return true;
}

// On other platforms, or when the reading throws a std::exception, batteryLevel keeps its previous
// value.
void SDKInfo::ReadBatteryLevel() {
    try {
        switch (engine::Application::GetPlatform()) {
            case engine::RuntimePlatform::Android:
                batteryLevel = AndroidUtil::GetBatteryLevel();
                break;
            case engine::RuntimePlatform::IPhonePlayer:
                batteryLevel = static_cast<int32_t>(iosUtil::GetBatteryLevel());
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        DB::LogError(std::string("SDKInfo: the battery level could not be read: ") + e.what());
    }
}
