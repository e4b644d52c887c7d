#pragma once
// The one door to the platform SDK. Instance is always the Android variant
// in this client; the others are built and exported for the scripts. The
// results of the SDK's calls come back through ZebSDKCallback.

#include <cstdint>
#include <optional>
#include <string>

#include "system/platform/ZebExtraGameData.h"
#include "system/platform/ZebParams.h"
#include "system/platform/ZebWebParams.h"

class ZebSDKInterface {
public:
    virtual ~ZebSDKInterface() = default;

    // The facade for the whole process, made on first use (no other work).
    static ZebSDKInterface* Instance();

    virtual std::string GetChannelID() = 0;
    virtual void Init() = 0;
    virtual void Login() = 0;
    virtual void Logout() = 0;
    virtual void CreateRole(const ZebExtraGameData& data) = 0;
    virtual void UpdatePlayerInfo(const ZebExtraGameData& data) = 0;
    virtual void UpdateLevel(const ZebExtraGameData& data) = 0;
    virtual void Pay(const ZebParams& param) = 0;
    virtual void OpenWeb(const ZebWebParams& param) = 0;
    virtual void QuitApplication() = 0;
    virtual int32_t GetSDKPlatformType() = 0;
    virtual void AddMethod(const std::string& methodName, const std::string& param) = 0;

    // The channel id kept in the local settings: the external one in an
    // external-test build, the internal one in package type 1, else empty;
    // none when the key is missing.
    static std::optional<std::string> GetLocalChannelID();

protected:
    // The variants' log line: "<variant>.<operation>() -------- <suffix>".
    static void Trace(const char* variant, const char* operation, const std::string& suffix = {});
    // What the variants that reach the SDK bridge share.
    static std::string BridgeChannelID();
    static void BridgeInit(const char* variant);
    static void BridgeLogin(const char* variant);
    static void BridgeLogout(const char* variant);
    static void BridgeCreateRole(const char* variant, const ZebExtraGameData& data);
    static void BridgeUpdatePlayerInfo(const char* variant, const ZebExtraGameData& data);
    static void BridgeUpdateLevel(const char* variant, const ZebExtraGameData& data);
    static void BridgePay(const char* variant, const ZebParams& param);
    static void BridgeAddMethod(const char* variant, const std::string& methodName, const std::string& param);
};
