#pragma once
// The services lower subsystems need from higher ones, implemented here at the
// top of the system in one class: leaving out any operation of any of them is
// a compile error. InstallSystemServices (the client's main, or a test that
// runs the whole system) also registers the start-up components, hands the
// script queries to the Lua bridge, attaches the certificate check to core's
// own requests and starts the error upload.

#include "system/core/settings/DeviceServices.h"
#include "system/core/util/UtilServices.h"
#include "system/launcher/hotfix/HotfixServices.h"
#include "system/lua/CLuaManagerServices.h"
#include "system/ui/input/WorldInputServices.h"

class SystemServices final : public DeviceServices,
                             public UtilServices,
                             public CLuaManagerServices,
                             public HotfixServices,
                             public WorldInputServices {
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
    // WorldInputServices
    bool DeviceInputDown(int index) override;
    bool DeviceInputUp(int index) override;
    engine::Vector3 DeviceInputPosition() override;
    bool GetMyselfAvatar(engine::Vector3* position, bool* moveStopped) override;
    uint64_t ChainMyselfMoveComplete(std::function<void()> fn) override;
    void CancelMyselfMoveComplete(uint64_t id) override;
    bool IsCanMovePoint(engine::Vector3 start, engine::Vector3 end) override;
    bool Raycast(const engine::Ray& ray, float maxDistance, int32_t mask, engine::RaycastHit* hit) override;
};

void InstallSystemServices();
