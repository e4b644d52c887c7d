#pragma once
// The game's side of the native SDK: a component on its own persistent scene
// object "SDKInterface" that receives the SDK's text messages ("OnMessage")
// and watches the back key, and static calls of the main activity's methods
// by name. A failed call reaches the caller, except on PC, where a missing
// activity or method is no native side at all: a no-op answering none.

#include <optional>
#include <string>

#include "engine/SwitchableComponent.h"
#include "system/platform/ZebExtraGameData.h"
#include "system/platform/ZebParams.h"
#include "system/platform/ZebWebParams.h"

class SDKInterface : public engine::SwitchableComponent {
public:
    static engine::Ref<SDKInterface> instance;
    static std::optional<std::string> sdkConfig;  // the configuration line as read
    static std::string sdkConfigSource;           // where it came from (file or resource)
    static std::optional<std::string> CreateRoleTime;
    // A longer configuration is refused (read no further than one byte past).
    static constexpr size_t kMaxConfigBytes = 4096;

    // Makes the bridge object, starts the native SDK ("Init") and reads the
    // configuration; nothing when the bridge is alive.
    static void Create();
    // The bridge object exists and is alive.
    static bool Exists();
    static bool GetShieldPush();
    static void Login(const std::optional<std::string>& platform);
    static void LoginOut();
    static void Exit();
    static void AddMethod(const std::string& methobName, const std::string& param);
    static std::string Pay(const ZebParams& param);
    static std::string CreateRole(const ZebExtraGameData& data);
    static std::string UpdatePlayerInfo(const ZebExtraGameData& data);
    static std::string UpdateLevel(const ZebExtraGameData& data);
    static std::string OpenWeb(const ZebWebParams& param);
    // The pay and role JSON texts (compact, keys in the native side's order).
    static std::string PayJson(const ZebParams& param, const std::string& orderNumber);
    static std::string RoleJson(const ZebExtraGameData& data);
    // productId + milliseconds since 1970 + one digit 1-9.
    static std::string OrderNumber(const ZebParams& param);

    // One message of the SDK: "<type>;<information>".
    void OnMessage(const std::optional<std::string>& msg);

    void Awake() override;
    void Update() override;
    bool ReceiveMessage(std::string_view name, const engine::MessageArg& arg) override;

    // Back to process start (the bridge object and static state).
    static void ResetForTests();

private:
    // Calls a main-activity method; none for a void method.
    static std::optional<std::string> CallActivity(const std::string& method, const std::vector<std::string>& args);
    static std::string RoleReport(const char* method, const ZebExtraGameData& data);
};
