#pragma once
// The game-hall channel: started by the hall launcher on this machine with
// its port and the player's account on the command line. Logs in against the
// hall's channel server with a scrambled payload, reports account and role
// actions in a signed report, buys goods through the channel server and then
// the hall, sends start-up and level marks and checks chat text. The hall
// link (XoGameMsg::MsgHandler) carries the web-page, VIP and pay commands.
// Account keys and tokens never reach a log line.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "system/platform/MsgHandler.h"
#include "system/platform/PCChannalBase.h"
#include "system/platform/PCChannelSettings.h"

class PCChannalAPI : public PCChannalBase {
public:
    enum class ReportAction : int32_t {
        AccoutLogin = 1,
        AccoutRegister = 2,
        AccoutLogout = 9,
        RoleLogin = 11,
        RoleCreate = 12,
        RoleLogout = 13,
    };
    static constexpr int32_t kVipProduct = 100;
    static constexpr const char* kObjectName = "PCChannalAPI";
    static constexpr const char* kBadWordBack = "sdk_action.XoReplaceBadWordBack";
    static constexpr const char* kPaySegment = "/apip/payKd302S00";

    static PCChannalAPI* GetInstance();

    PCChannalAPI();

    void Init() {}
    void StartUp();
    void Login();
    void LoginOut();
    void Pay(const std::string& param);
    void BuyGood(const std::string& productID, int32_t money, int32_t coinNum, const std::string& productName);
    void OpenVip();
    void OpenWeb(const std::string& param);
    void CreateRole(const std::string& info);
    void UpdatePlayerInfo(const std::string& info);
    void UpdateLevel(const std::string& info);
    void QuitApplication() {}
    void ReportingData(int32_t action);
    void ReportingDataRunner(const std::string& msg);
    int32_t XoReplaceBadWord(const std::string& msg, int32_t scene);
    void CPSReportingLevel(int32_t level);
    void CPSReportingDot(const std::string& key);
    void ReconnectMsgHandler();

    void Update() override;

    // The report body for an action at second t (the log form hides the id).
    std::string BuildReport(int32_t action, int64_t t, bool forLog) const;

    static engine::Ref<PCChannalAPI> instance;
    std::unique_ptr<XoGameMsg::MsgHandler> msghander;
    int64_t loginTime = 0;
    nlohmann::json sandbox;
    int32_t idBadWord = 100;
    PCChannelSettings settings;

private:
    void OnLoginReply(const std::string& text, bool isError);
    void OnBadWordReply(const std::string& msg, int32_t scene, int32_t resultID, bool isError, const std::string& text);
    std::string Openid() const;
    std::string Openkey() const;
};
