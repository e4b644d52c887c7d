#include "system/platform/PhoneInfo.h"

#include "engine/DeviceFacts.h"
#include "system/core/log/DB.h"
#include "system/core/settings/DeviceServices.h"
#include "system/platform/SDKInfo.h"

PhoneInfo* PhoneInfo::Instance() {
    static PhoneInfo info;
    return &info;
}

std::string PhoneInfo::GetDeviceID() const { return DeviceServices::SettingsDeviceID(); }

std::string PhoneInfo::GetModel() const {
    const std::string model = engine::DeviceFacts::GetDeviceModel();
    DB::LogWarning("PhoneInfoAndroid.GetModel() -------- " + model);
    return model;
}

std::string PhoneInfo::GetAvailMemory() const {
    const std::string memory = std::to_string(SDKInfo::availMemory);
    DB::LogWarning("PhoneInfoAndroid.GetAvailMemory() -------- " + memory);
    return memory;
}

std::string PhoneInfo::GetOS() const {
    const std::string os = engine::DeviceFacts::GetOperatingSystem();
    DB::LogWarning("PhoneInfoAndroid.GetOS() -------- " + os);
    return os;
}
