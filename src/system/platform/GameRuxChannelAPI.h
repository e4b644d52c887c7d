#pragma once
// The second PC channel in launcher mode (the launcher passes its window, the
// game key, user id, server key and extras) or cloud mode (a token that the
// channel's cloud library rewrites). Logs in with the scrambled payload,
// signs pay orders through the channel server and opens the pay page,
// reports role events to the channel firm's statistics and role details to
// the channel server. Only the pay-page programs this client started are
// ever stopped.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/platform/GameRuxMsgHandler.h"
#include "system/platform/PCChannalBase.h"
#include "system/platform/PCChannelSettings.h"

class GameRuxChannelAPI : public PCChannalBase {
public:
    enum class ReportAction : int32_t { RoleCreate = 0, RoleLogin = 1 };
    static constexpr const char* kObjectName = "GameRuxChannalAPI";
    static constexpr const char* kCloudLibraryFile = "libRuxGameCloudSdk.so";
    static constexpr const char* kCloudChannel = "30410001";
    static constexpr const char* kPaySegment = "/apip/payVb304S00";

    static GameRuxChannelAPI* GetInstance();

    GameRuxChannelAPI();

    void Init() {}
    void StartUp();
    void Login();
    void LoginOut();
    void Pay(const std::string& param);
    void SetSeverAlias(const std::string& serverAlias) { sid = serverAlias; }
    void CreateRole(const std::string& info);
    void UpdatePlayerInfo(const std::string& info);
    void UpdateLevel(const std::string& info);
    void QuitApplication() {}
    bool IsClientLogin() const { return exts == "pc|3"; }
    void ReportingRoleInfo(int32_t playerId, int32_t level, const std::string& name, int32_t power, int32_t sex,
                           const std::string& partnerName, const std::string& profName);
    void ReqServerInfo(int32_t action, int32_t playerId, const std::string& name, int32_t level);
    void ReportingLog(int32_t action, int32_t playerId, const std::string& name, int32_t level);

    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // The pay-page programs started and not yet ended.
    const std::vector<pid_t>& Browsers() const { return m_browsers; }

    static engine::Ref<GameRuxChannelAPI> instance;
    std::unique_ptr<GameRuxMsgHandler> msgHandler;
    int32_t hWndParent = 0;
    std::string gkey, loginUid, exts, sid, oldsid;
    bool isCloud = false;
    std::string token;
    PCChannelSettings settings;

private:
    void EndBrowsers();
    void StartBrowser(const std::string& address);
    void ReapBrowsers();
    std::vector<pid_t> m_browsers;
};
