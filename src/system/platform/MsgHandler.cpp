/*
 * Connects the game to a hall program on the same machine over a WebSocket and sends it JSON
 * commands. Init takes port and account from the launch arguments, init builds a client for them,
 * and the command methods pass their text through SendMessageToHall. Update must be called
 * regularly, as it drains the client's events and sends the payments that waited for a link.
 */
#include "system/platform/MsgHandler.h"

#include <cctype>

#include "engine/WebRequest.h"
#include "system/core/log/DB.h"

namespace XoGameMsg {

namespace {

std::string DigitsOf(std::string_view s) {
    std::string d;
    for (char c : s)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

std::string RemoveAll(std::string s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
    return s;
}

// Long digit runs cannot overflow the port: anything past 32 bits is 0.
int32_t PortOf(const std::string& digits) {
    // Nine digits reach at most 999999999, which fits int32_t, so stol and the cast cannot
    // overflow; Init then refuses the 0.
    if (digits.empty() || digits.size() > 9) return 0;
    return int32_t(std::stol(digits));
}

}  // namespace

MsgHandler::MsgHandler(int64_t appId, WebSocketClient::Limits limits) : appID(appId), m_limits(limits) {}

bool MsgHandler::Init(const std::vector<std::string>& args) {
    CommandLineArgs = args;
    CommandLine.clear();
    for (const std::string& a : args) CommandLine += (CommandLine.empty() ? "" : " ") + a;
    // Also true when there are arguments but all of them are empty strings.
    if (CommandLine.empty()) {
        DB::LogError("启动命令行参数为空! 请检查测试环境");
        return false;
    }
    for (const std::string& a : args) {
        if (a.rfind("port", 0) == 0) {
            // Only the digits count, so "port=8080" and "port:8080" both give 8080.
            const std::string digits = DigitsOf(a);
            port = PortOf(digits);
            DB::Log("解析到port=" + digits);
        } else if (a.rfind("id=", 0) == 0) {
            openID = RemoveAll(a, "id=");
            // The account id stays out of the log.
            DB::Log("解析到Openid (" + std::to_string(openID->size()) + " characters)");
        } else if (a.rfind("key=", 0) == 0) {
            openKey = RemoveAll(a, "key=");
        } else if (a.rfind("pfkey=", 0) == 0) {
            pfkey = RemoveAll(a, "pfkey=");
        }
    }
    // Keys are optional here: without them the link still opens, and the commands send empty
    // strings in their place.
    if (port <= 0 || port > 65535 || !openID || openID->empty()) {
        DB::LogError("未检查到openid和端口号! 请检查游戏是否配置了websocket启动");
        return false;
    }
    init();
    webSocket->Connect();
    return true;
}

void MsgHandler::init() {
    // The account id travels in the path, encoded so it cannot change it.
    url = "ws://127.0.0.1:" + std::to_string(port) + "/websocket/" + engine::WebRequest::EscapeURL(openID.value_or(""));
    DB::Log("Url=ws://127.0.0.1:" + std::to_string(port) + "/websocket/...");
    // Assigning the new client destroys the previous one; waiting payments survive because they
    // are held in this object.
    webSocket = std::make_unique<WebSocketClient>(url, m_limits);
}

// Relies on the port and account id stored by Init. An open link is left untouched.
void MsgHandler::ReConnect() {
    if (IsOpen()) return;
    init();
    webSocket->Connect();
}

std::string MsgHandler::CommandName(const std::string& cmd) {
    // With exceptions switched off, bad JSON gives a discarded value that is no object, so the
    // result is an empty name.
    const auto j = nlohmann::json::parse(cmd, nullptr, false);
    // The contains test must come first, because operator[] on a const object requires the key to
    // exist.
    if (j.is_object() && j.contains("cmd") && j["cmd"].is_string()) return j["cmd"].get<std::string>();
    return {};
}

void MsgHandler::SendMessageToHall(const std::string& cmd) {
    // Send can still refuse after IsOpen has said yes, so both cases lead to the same fallback.
    if (!IsOpen() || !webSocket->Send(cmd)) {
        // Only payments are kept, up to kMaxPendingPays; a ninth waiting one, like any other
        // command, is dropped with a warning.
        if (CommandName(cmd) == "pay" && m_pendingPays.size() < kMaxPendingPays) {
            m_pendingPays.push_back(cmd);
            DB::LogWarning("连接已断开，支付请求在重新连接后发送");
            return;
        }
        DB::LogWarning("连接已断开，消息发送失败");
        return;
    }
    // Only the command's name is logged, since the full text can carry the account id and key.
    DB::Log("发送请求：" + CommandName(cmd));
}

void MsgHandler::open_web(const std::string& webUrl, const std::string& caption, int32_t width, int32_t height) {
    nlohmann::ordered_json j;
    j["cmd"] = "open_web";
    j["url"] = webUrl;
    j["caption"] = caption;
    j["width"] = width;
    j["height"] = height;
    SendMessageToHall(j.dump());
}

void MsgHandler::buy_vip() {
    nlohmann::ordered_json p;
    p["action"] = "openVip";
    p["appid"] = appID;
    p["openid"] = openID.value_or("");
    p["openkey"] = openKey.value_or("");
    // The parameter object travels as a form-encoded string inside the outer JSON, so {"action"
    // begins as %7B%22action%22. The inner dump call adds the quotes around it.
    SendMessageToHall("{\"cmd\":\"buy_vip\",\"param\":" + nlohmann::json(FormEncode(p.dump())).dump() + "}");
}

void MsgHandler::pay(const std::string& goodsTokenUrl, const nlohmann::json& sandbox) {
    nlohmann::ordered_json p;
    p["action"] = "buy";
    p["appid"] = appID;
    p["goodstokenurl"] = goodsTokenUrl;
    p["sandbox"] = sandbox;
    p["openid"] = openID.value_or("");
    p["openkey"] = openKey.value_or("");
    SendMessageToHall("{\"cmd\":\"pay\", \"param\":" + nlohmann::json(FormEncode(p.dump())).dump() + "}");
}

void MsgHandler::Update() {
    if (!webSocket) return;
    for (WebSocketClient::Event& e : webSocket->TakeEvents()) {
        switch (e.kind) {
            case WebSocketClient::EventKind::Opened:
                DB::Log("连接建立成功");
                // A payment leaves the queue only after Send accepts it, so a refusal keeps it at
                // the front and preserves the order for the next opening.
                while (!m_pendingPays.empty() && webSocket->Send(m_pendingPays.front())) {
                    DB::Log("发送请求：pay");
                    m_pendingPays.pop_front();
                }
                break;
            case WebSocketClient::EventKind::Message:
                DB::Log("收到大厅消息：" + e.text);
                break;
            case WebSocketClient::EventKind::Closed:
                DB::Log("连接关闭：" + e.text);
                break;
            case WebSocketClient::EventKind::Error:
                // A non-zero status means there is an HTTP answer to report; otherwise only the
                // error text is logged.
                if (e.httpStatus != 0) {
                    DB::LogError("Status Code from Server: " + std::to_string(e.httpStatus) +
                                 " and Message: " + e.httpReason + " ex: " + e.text);
                } else {
                    DB::LogError("连接错误,错误信息" + e.text);
                }
                break;
        }
    }
}

std::string MsgHandler::FormEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three output characters per byte is the worst case, so the string does not grow again.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // The 0x80 test keeps a locale from letting high bytes through as letters; the two UTF-8
        // bytes of é become %C3%A9.
        if ((c < 0x80 && std::isalnum(c)) || c == '-' || c == '_' || c == '.' || c == '!' || c == '*' || c == '(' ||
            c == ')') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace XoGameMsg
