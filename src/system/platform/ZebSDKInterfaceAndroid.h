#pragma once
// The variant this client makes: every operation goes to the SDK bridge
// (SDKPlatform, SDKInterface), then writes its warning line.

#include "system/platform/ZebSDKInterface.h"

class ZebSDKInterfaceAndroid : public ZebSDKInterface {
public:
    std::string GetChannelID() override;
    void Init() override;
    void Login() override;
    void Logout() override;
    void CreateRole(const ZebExtraGameData& data) override;
    void UpdatePlayerInfo(const ZebExtraGameData& data) override;
    void UpdateLevel(const ZebExtraGameData& data) override;
    void Pay(const ZebParams& param) override;
    void OpenWeb(const ZebWebParams& param) override;
    void QuitApplication() override;
    int32_t GetSDKPlatformType() override;
    void AddMethod(const std::string& methodName, const std::string& param) override;
};
