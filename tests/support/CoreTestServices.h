#pragma once
// Test doubles of the services core asks of the subsystems above it: the
// device answers come from the settings alone (as the platform layer's own
// do), the floor height, the backup exclusion and the available memory are
// values a test sets, and core's requests carry the certificate handler a
// test makes (none by default). Installed for the lifetime of the object; the one
// installed before comes back afterwards. Header-only: only the system's
// test programs, which link core, include it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/DeviceFacts.h"
#include "system/core/settings/CertificateServices.h"
#include "system/core/settings/DeviceServices.h"
#include "system/core/util/UtilServices.h"

namespace support {

class CoreTestServices final : public DeviceServices, public UtilServices, public CertificateServices {
public:
    CoreTestServices()
        : m_device(DeviceServices::Install(this)),
          m_util(UtilServices::Install(this)),
          m_certificate(CertificateServices::Install(this)) {}
    ~CoreTestServices() override {
        DeviceServices::Install(m_device);
        UtilServices::Install(m_util);
        CertificateServices::Install(m_certificate);
    }
    CoreTestServices(const CoreTestServices&) = delete;
    CoreTestServices& operator=(const CoreTestServices&) = delete;

    std::string GetChannelID() override { return channel ? channel() : SettingsChannelID(); }
    int32_t GetVersionCode() override { return versionCode; }
    std::string GetDeviceID() override { return deviceID ? deviceID() : SettingsDeviceID(); }
    std::string GetModel() override { return model ? model() : engine::DeviceFacts::GetDeviceModel(); }
    std::string GetAvailMemory() override { return availMemoryText; }
    std::string GetOS() override { return os ? os() : engine::DeviceFacts::GetOperatingSystem(); }

    float GetFloorY(float x, float z) override { return floorY ? floorY(x, z) : 0.0f; }
    void SkipICloud() override { ++skipICloudCount; }
    int64_t GetAvailableMemory() override { return availableMemory; }

    std::shared_ptr<engine::CertificateHook> NewCertificateHandler() override {
        return certificateHandler ? certificateHandler() : nullptr;
    }

    // Empty: the answer from the settings or the engine.
    std::function<std::string()> channel, deviceID, model, os;
    int32_t versionCode = 0;
    std::string availMemoryText = "0";
    std::function<float(float, float)> floorY;
    int skipICloudCount = 0;
    int64_t availableMemory = 0;
    std::function<std::shared_ptr<engine::CertificateHook>()> certificateHandler;

private:
    DeviceServices* m_device;
    UtilServices* m_util;
    CertificateServices* m_certificate;
};

}  // namespace support
