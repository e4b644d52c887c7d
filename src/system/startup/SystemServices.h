#pragma once
// The services lower subsystems need from higher ones, implemented here at the
// top of the system in one class: leaving out any operation of any of them is
// a compile error. InstallSystemServices (the client's main, or a test that
// runs the whole system) also registers the start-up components, hands the
// script queries to the Lua bridge, attaches the certificate check to core's
// own requests and starts the error upload.

#include "system/core/settings/DeviceServices.h"
#include "system/core/util/UtilServices.h"
#include "system/launcher/HotfixServices.h"
#include "system/lua/CLuaManagerServices.h"

class SystemServices final : public DeviceServices,
                             public UtilServices,
                             public CLuaManagerServices,
                             public HotfixServices {
public:
    // DeviceServices
    std::string GetChannelID() override;
    int32_t GetVersionCode() override;
    std::string GetDeviceID() override;
    std::string GetModel() override;
    std::string GetAvailMemory() override;
    std::string GetOS() override;
    // UtilServices
    float GetFloorY(float x, float z) override;
    void SkipICloud() override;
    int64_t GetAvailableMemory() override;
    // CLuaManagerServices
    script::BindList GetBindList() override;
    bool IsCanHotfix() override;
    void SetTransTxt(const std::string& text) override;
    void ShowAlertUIError(const std::string& text, const std::string& button) override;
    // HotfixServices
    int32_t GetChannelNumber() override;
    std::string GetNetworkType() override;
    void OpenURL(const std::string& address) override;
};

void InstallSystemServices();
