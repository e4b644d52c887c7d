#pragma once
// The services lower subsystems need from higher ones, implemented here at the
// top of the system in one class: leaving out any operation of any of them is
// a compile error. InstallSystemServices (the client's main, or a test that
// runs the whole system) installs every one of them, the toolkit's hosts and
// the error upload, and registers the start-up components: the one place where
// anything below learns how to reach what is above it.

#include "system/core/scene/DriverHost.h"
#include "system/core/settings/CertificateServices.h"
#include "system/core/settings/DeviceServices.h"
#include "system/core/settings/ScriptQueryServices.h"
#include "system/core/util/UtilServices.h"
#include "system/launcher/hotfix/HotfixServices.h"
#include "system/lua/CLuaManagerServices.h"
#include "system/platform/SDKStartupServices.h"
#include "system/ui/input/WorldInputServices.h"
#include "toolkit/text/LabelServices.h"
#include "toolkit/widgets/WidgetPressServices.h"

class SystemServices final : public DeviceServices,
                             public UtilServices,
                             public CLuaManagerServices,
                             public HotfixServices,
                             public WorldInputServices,
                             public DriverHost,
                             public SDKStartupServices,
                             public ScriptQueryServices,
                             public CertificateServices,
                             public toolkit::LabelServices,
                             public toolkit::WidgetPressServices {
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
    // DriverHost
    engine::SwitchableComponent* GetDriver() override;
    // SDKStartupServices
    void ContinueStartup() override;
    // ScriptQueryServices
    script::Value CallFunctionByName(const std::string& dottedName, const std::vector<script::Value>& args) override;
    // CertificateServices
    std::shared_ptr<engine::CertificateHook> NewCertificateHandler() override;
    // toolkit::LabelServices
    std::shared_ptr<toolkit::EmojiProvider> GetDefaultEmojiProvider() override;
    void RunAfterFrame(std::function<void()> fn) override;
    // toolkit::WidgetPressServices
    void WidgetPressed(toolkit::UIWidget& widget, bool pressed) override;
};

void InstallSystemServices();
// Removes every service InstallSystemServices installed (a test's end).
void UninstallSystemServices();
