#pragma once
// The game-hall link: reads the launcher's arguments (port, account id and
// keys), keeps a WebSocket link to the hall on this machine and sends it the
// hall commands. Events of the link are taken and logged on the main thread
// (Update). A pay command that finds the link closed waits for the next
// successful reconnect instead of being lost.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "system/platform/WebSocketClient.h"

namespace XoGameMsg {

class MsgHandler {
public:
    static constexpr size_t kMaxPendingPays = 8;

    MsgHandler(int64_t appId, WebSocketClient::Limits limits);

    int64_t appID = 0;
    std::string CommandLine;
    std::vector<std::string> CommandLineArgs;
    std::optional<std::string> openID, openKey, pfkey;
    int32_t port = 0;
    std::unique_ptr<WebSocketClient> webSocket;
    std::string url;

    // Reads the arguments and starts opening the link; false when they give
    // no usable port or account id.
    bool Init(const std::vector<std::string>& args);
    // A new client for the address, not yet opened.
    void init();
    void ReConnect();
    bool IsOpen() const { return webSocket && webSocket->IsOpen(); }

    void SendMessageToHall(const std::string& cmd);
    void open_web(const std::string& webUrl, const std::string& caption, int32_t width, int32_t height);
    void buy_vip();
    void pay(const std::string& goodsTokenUrl, const nlohmann::json& sandbox);

    // Main thread, once per frame: logs the link's events, sends waiting pays.
    void Update();

    // The hall's form encoding: letters, digits and - _ . ! * ( ) stay, a
    // blank becomes "+", every other UTF-8 byte "%XX".
    static std::string FormEncode(std::string_view text);

    size_t PendingPays() const { return m_pendingPays.size(); }

private:
    static std::string CommandName(const std::string& cmd);
    WebSocketClient::Limits m_limits;
    std::deque<std::string> m_pendingPays;
};

}  // namespace XoGameMsg
