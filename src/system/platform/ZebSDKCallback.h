#pragma once
// The receiver of the SDK's events on "Main Camera": each becomes a call of
// the Lua function "sdk_callback.<name>"; OnInitSuc continues start-up. The
// native side also calls the operations by name (ReceiveMessage with one
// text). The login and pay texts are never logged.

#include <optional>
#include <string>

#include "engine/SwitchableComponent.h"

class ZebSDKCallback : public engine::SwitchableComponent {
public:
    // The receiver; added to "Main Camera" when missing or destroyed (null
    // without such an object).
    static ZebSDKCallback* getInstance();
    static void ClearInstance();

    void OnInitSuc();
    void OnLoginSuc(const std::optional<std::string>& jsonData);
    void OnLogout();
    void OnPaySuc(const std::optional<std::string>& jsonData);
    void OnBackPressed();
    void OnBatteryChanged(int32_t level);
    void OnWifiSignalChanged(int32_t level);
    void OnMobileSignalChanged(int32_t level);

    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

private:
    static engine::Ref<ZebSDKCallback> g_instance;
};
