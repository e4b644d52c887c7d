/*
 * Carries the player through start-up, login, purchases and logout, and passes answers back to the
 * scripts. StartUp must come first: it creates msghander, which supplies the openid and openkey
 * for the later requests. Login posts them, and its reply fills sandbox, which BuyGood later hands
 * to the hall together with the server's pay text. Requests go through the HTTP helpers of the
 * base class and end in callbacks, so methods return before the answer is known. Reports run in
 * one chain: ReportingData has BuildReport make the body, then ReportingDataRunner signs and posts
 * it.
 */
#include "system/platform/PCChannalAPI.h"
#include "system/core/util/TextFields.h"

#include <charconv>
#include <ctime>
#include <random>
#include <vector>

#include "engine/Application.h"
#include "engine/CommandLine.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "system/core/log/DB.h"
#include "system/core/scene/CCamera.h"
#include "system/core/util/Util.h"
#include "system/lua/CLuaManager.h"
#include "system/platform/Message.h"
#include "system/platform/WindowsRatio.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/platform/ZebSDKInterface.h"
#include "toolkit/input/UICamera.h"

engine::Ref<PCChannalAPI> PCChannalAPI::instance;

namespace {

constexpr const char* kCaption = "温馨提示";
constexpr int32_t kOkCancel = 1;

constexpr auto Split = &TextFields::Split;
constexpr auto Words = &TextFields::Words;
constexpr auto ToInt = &TextFields::ToInt;

// Date and time stand together with nothing between them, so midnight on the first day of a year
// ends in "-01-0100:00:00". The report's dtEventTime field uses this form.
std::string LocalTimeCompact(int64_t t) {
    const std::time_t tt = std::time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d%H:%M:%S", &tm);
    return buf;
}

// Each thread seeds its own generator, so no lock is needed. Both ends count: the result lies in 0
// to 99.
int RandomBelow100() {
    static thread_local std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(gen);
}

// Converts a JSON tree by recursion, keeping nested objects and lists. Null and the remaining
// kinds become a default script value. Signed and unsigned whole numbers both travel as int64_t,
// so the usable range ends at 2^63-1.
script::Value ToScript(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::string:
            return script::Value(v.get<std::string>());
        case nlohmann::json::value_t::boolean:
            return script::Value(v.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return script::Value(v.get<int64_t>());
        case nlohmann::json::value_t::number_float:
            return script::Value(v.get<double>());
        case nlohmann::json::value_t::object: {
            script::Value::DictT d;
            for (const auto& [k, x] : v.items()) d.emplace_back(k, ToScript(x));
            return script::Value::Dict(std::move(d));
        }
        case nlohmann::json::value_t::array: {
            script::Value::ArrayT a;
            for (const auto& x : v) a.push_back(ToScript(x));
            return script::Value::Array(std::move(a));
        }
        default:
            return script::Value();
    }
}

// Does nothing when there is no Lua manager, so a late network answer is simply dropped.
void CallScripts(const char* function, script::Value::DictT table) {
    if (CLuaManager* lua = CLuaManager::getInstance())
        lua->callFunction(function, {script::Value::Dict(std::move(table))});
}

}  // namespace

// The first call builds the game object with both components and marks it to survive scene loads;
// later calls return the stored component.
PCChannalAPI* PCChannalAPI::GetInstance() {
    if (instance) return instance.get();
    auto go = engine::GameObject::Create(kObjectName);
    engine::GameObject::DontDestroyOnLoad(go);
    instance = go->AddComponent<PCChannalAPI>();
    go->AddComponent<WindowsRatio>();
    WindowsRatio::isWantsToQuit = true;
    if (ZebSDKInterface::Instance()->GetSDKPlatformType() == 302) WindowsRatio::InterceptShutdown = true;
    // The hook captures nothing and looks up the static instance when it runs, so it does nothing
    // if the component is gone by then.
    WindowsRatio::ReconnectHall = [] {
        if (instance) instance->ReconnectMsgHandler();
    };
    return instance.get();
}

PCChannalAPI::PCChannalAPI() : idBadWord(100), settings(PCChannelSettings::Read()) {}

// A missing hall link and a missing id both read as empty text, so callers need only one test.
std::string PCChannalAPI::Openid() const { return msghander ? msghander->openID.value_or("") : std::string(); }
std::string PCChannalAPI::Openkey() const { return msghander ? msghander->openKey.value_or("") : std::string(); }

// The limits must be filled before the handler is built, because they go into its constructor. A
// second call replaces the handler and the link it held.
void PCChannalAPI::StartUp() {
    XoGameMsg::WebSocketClient::Limits limits;
    limits.handshakeTimeoutMs = settings.xoWsTimeoutMs;
    limits.maxMessageBytes = settings.xoWsMaxMessageBytes;
    msghander = std::make_unique<XoGameMsg::MsgHandler>(settings.xoAppId, limits);
    const bool ok = msghander->Init(engine::CommandLine::GetArgs());
    // A successful Init is not enough: without both openid and openkey the later requests could
    // not name the player, so start-up then ends with a message and a quit.
    if (ok && !Openid().empty() && !Openkey().empty()) {
        CPSReportingDot("start_up");
        return;
    }
    Message::MessageBox(0, "启动失败，请重新启动游戏 msghander.openID=" + Openid(), kCaption, kOkCancel);
    engine::Application::Quit();
}

void PCChannalAPI::Update() {
    if (msghander) msghander->Update();
}

void PCChannalAPI::ReconnectMsgHandler() {
    if (msghander) msghander->ReConnect();
}

void PCChannalAPI::Login() {
    // Set before anything else because BuildReport measures the online time from it. Login must
    // therefore run before LoginOut for that figure to be a session length.
    loginTime = Util::getS();
    if (Openid().empty() || Openkey().empty()) {
        Message::MessageBox(0, "连接不上大厅，请重新启动游戏", kCaption, kOkCancel);
        DB::LogError("PCChannalAPI Login @@@@@@@@@ msghander.Connect() is false");
        engine::Application::Quit();
        return;
    }
    // The ordered type keeps the fields in the order they are added; the plain JSON type would
    // sort them by name.
    nlohmann::ordered_json payload;
    payload["protocol"] = 30200;
    payload["package"] = 30210001;
    payload["openid"] = Openid();
    payload["openkey"] = Openkey();
    // The whole JSON text travels as one form field, "data", after EncodeString has scrambled it.
    // OnLoginReply undoes the same scrambling on the answer.
    HttpPost([this](const std::string& text, bool isError) { OnLoginReply(text, isError); },
             settings.xoLoginUrl + "/apil/a30200", {{"data", EncodeString(payload.dump())}});
}

void PCChannalAPI::OnLoginReply(const std::string& text, bool isError) {
    // Empty for a failed request as well as for a reply that cannot be unscrambled; isError then
    // selects the log text.
    const auto plain = isError ? std::nullopt : DecodeString(text);
    if (!plain) {
        DB::LogError(isError ? "PCChannalAPI Login request failed: " + text
                             : std::string("PCChannalAPI Login reply cannot be unscrambled"));
        return;
    }
    // The callback gets the unscrambled text before the JSON test below, so OnLoginSuc can receive
    // text that is not a JSON object.
    if (ZebSDKCallback* cb = ZebSDKCallback::getInstance()) cb->OnLoginSuc(*plain);
    // With exceptions switched off, bad JSON yields a discarded value, which is_object() rejects
    // on the next line.
    const auto reply = nlohmann::json::parse(*plain, nullptr, false);
    if (!reply.is_object() || !reply.contains("sandbox")) {
        DB::LogError("PCChannalAPI Login reply is not an object with sandbox");
        return;
    }
    sandbox = reply["sandbox"];
    DB::Log("PCChannalAPI Login sandbox===" + sandbox.dump());
    // The presence of is_new decides, not its value. A registration is reported ahead of the login
    // itself.
    if (reply.contains("is_new")) ReportingData(int32_t(ReportAction::AccoutRegister));
    ReportingData(int32_t(ReportAction::AccoutLogin));
}

void PCChannalAPI::LoginOut() {
    // The role leaves before the account, and both reports are started before the callback hears
    // of the logout.
    ReportingData(int32_t(ReportAction::RoleLogout));
    ReportingData(int32_t(ReportAction::AccoutLogout));
    if (ZebSDKCallback* cb = ZebSDKCallback::getInstance()) cb->OnLogout();
}

// Builds a JSON body with a title and a one-entry data list, whose log_fields is itself a string
// of name=value pairs joined by "&". It sends nothing and changes no member.
std::string PCChannalAPI::BuildReport(int32_t action, int64_t t, bool forLog) const {
    nlohmann::ordered_json title;
    title["app_id"] = std::to_string(settings.xoAppId);
    title["timestamp"] = std::to_string(t);
    // The random number is appended without padding: second 1000 with 7 gives "10007", with 42
    // "100042".
    title["seq_id"] = std::to_string(t) + std::to_string(RandomBelow100());
    // The openid is escaped so that an "&" or "=" inside it cannot split the field list; the log
    // form shows three stars instead.
    std::string fields =
        "dtEventTime=" + LocalTimeCompact(t) + "&iversion=1.0.0" + "&appid=" + std::to_string(settings.xoAppId) +
        "&action_time=" + std::to_string(t) + "&domain=10" + "&optype=3" + "&actionid=" + std::to_string(action) +
        "&opopenid=" + (forLog ? std::string("***") : engine::WebRequest::EscapeURL(Openid())) + "&iworldid=1";
    // Only the two logout actions carry the online time: login at second 1000 and logout at 1600
    // give 600.
    if (action == int32_t(ReportAction::AccoutLogout) || action == int32_t(ReportAction::RoleLogout))
        fields += "&onlinetime=" + std::to_string(t - loginTime);
    nlohmann::ordered_json entry;
    entry["log_name"] = "log_common";
    entry["log_fields"] = fields;
    nlohmann::ordered_json body;
    body["title"] = title;
    body["data"] = nlohmann::ordered_json::array({entry});
    // The last argument escapes non-ASCII characters, so the body is plain ASCII. StringMD5 keeps
    // one byte per character, and for ASCII those are the same bytes that are posted.
    return body.dump(-1, ' ', true);
}

void PCChannalAPI::ReportingData(int32_t action) {
    const int64_t t = Util::getS();
    const std::string body = BuildReport(action, t, false);
    // The log copy is a second build that draws its own random number, so its seq_id may differ
    // from the one posted.
    DB::Log("PCChannalAPI repoReportingData json " + BuildReport(action, t, true));
    ReportingDataRunner(body);
}

// The signature covers the exact body text followed by the salt, so msg must be posted unchanged;
// even a different spacing would give another digest. The reply is only logged.
void PCChannalAPI::ReportingDataRunner(const std::string& msg) {
    HttpPostBody([](const std::string& text, bool) { DB::Log("PCChannalAPI ReportingDataRunner result " + text); },
                 settings.xoLoginUrl + std::string(kPaySegment) + "/report2", msg, "application/json",
                 {{"signature", StringMD5(msg + settings.xoReportSalt)}, {"version", "1.0"}});
}

void PCChannalAPI::CreateRole(const std::string&) {
    ReportingData(int32_t(ReportAction::RoleCreate));
    ReportingData(int32_t(ReportAction::AccoutRegister));
}

void PCChannalAPI::UpdatePlayerInfo(const std::string&) {
    ReportingData(int32_t(ReportAction::RoleLogin));
    CCamera* holder = CCamera::getInstance();
    // The UI camera may be absent at this point, so each step of the lookup is tested before the
    // cursor setting is changed.
    if (holder && holder->uiCamera) {
        if (auto ui = holder->uiCamera->GetGameObject()->GetComponent<toolkit::UICamera>()) ui->autoHideCursor = false;
    }
}

// Takes comma-separated text and uses only the third field: "7,x,35" reports level 35. Fewer
// fields or a level that is not a whole number is logged and nothing is sent.
void PCChannalAPI::UpdateLevel(const std::string& info) {
    const auto parts = Split(info, ',');
    int32_t level = 0;
    if (parts.size() < 3 || !ToInt(parts[2], level)) {
        DB::LogError("PCChannalAPI UpdateLevel needs a whole-number level as its third field: " + info);
        return;
    }
    CPSReportingLevel(level);
}

void PCChannalAPI::Pay(const std::string& param) {
    DB::Log("PCChannalAPI pay " + param);
    const auto parts = Words(param);
    int32_t money = 0, coinNum = 0;
    // For "6 60 x Gem 1003" the money is 6, the coins 60, the name "Gem" and the product "1003".
    // The third part must be there but is not read.
    if (parts.size() < 5 || !ToInt(parts[0], money) || !ToInt(parts[1], coinNum)) {
        DB::LogError("PCChannalAPI pay needs money, coins, a name and a product: " + param);
        return;
    }
    // Compared as text, so only exactly "100" takes the VIP path; money and coins are then not
    // used, though they must still parse.
    if (parts[4] == std::to_string(kVipProduct)) {
        OpenVip();
        return;
    }
    BuyGood(parts[4], money, coinNum, parts[3]);
}

// Buying takes two steps: the channel server is asked first, and only its accepted answer is
// passed to the hall. With channel "302", product "3021003", money 6 and 60 coins, id becomes
// "1003", param "1003_6_60" and payitem "3021003*60*1".
void PCChannalAPI::BuyGood(const std::string& productID, int32_t money, int32_t coinNum,
                           const std::string& productName) {
    const std::string c = ZebSDKInterface::Instance()->GetChannelID();
    // Widened to 64 bits before the multiplication, so a large int32_t amount cannot overflow. The
    // full product id stays here, while param and the picture use the shortened one.
    const std::string payitem = productID + "*" + std::to_string(int64_t(money) * 10) + "*1";
    const std::string goodsmeta = productName + "*获取" + productName;
    // Only a leading channel id is the prefix of a product id.
    const std::string id = !c.empty() && productID.rfind(c, 0) == 0 ? productID.substr(c.size()) : productID;
    const std::string goodsurl = settings.xoGoodsUrl + "/data/xoimg/cz_yb" + engine::WebRequest::EscapeURL(id) + ".png";
    const std::string param = id + "_" + std::to_string(money) + "_" + std::to_string(coinNum);
    DB::Log("PCChannalAPI BuyGood payParam=" + param);
    HttpPost(
        [this](const std::string& text, bool isError) {
            // A leading "/" marks success, and the text goes to the hall as it came. Other text is
            // logged as a failure. The sandbox is read when the answer arrives, so it is null
            // unless a login reply has filled it by then.
            if (!isError && !text.empty() && text.front() == '/') {
                DB::Log("PCChannalAPI BuyGood 成功返回 === ");
                if (msghander) msghander->pay(text, sandbox);
            } else if (!isError && text.empty()) {
                DB::LogWarning("PCChannalAPI BuyGood 后台无响应");
            } else {
                DB::LogWarning("PCChannalAPI BuyGood 失败返回 === " + text);
            }
        },
        settings.xoApiUrl + std::string(kPaySegment) + "/buy_goods",
        {{"openid", Openid()},
         {"openkey", Openkey()},
         {"pfkey", msghander ? msghander->pfkey.value_or("") : std::string()},
         {"pid", ""},
         {"param", param},
         {"payitem", payitem},
         {"goodsmeta", goodsmeta},
         {"goodsurl", goodsurl}});
}

void PCChannalAPI::OpenVip() {
    if (msghander) msghander->buy_vip();
}

void PCChannalAPI::OpenWeb(const std::string& param) {
    // The caption may hold blanks: it is everything before the last three parts.
    const auto parts = Words(param);
    int32_t width = 0, height = 0;
    // The numbers are taken from the end, since the count of caption words varies. The size test
    // must stay first: it keeps size() - 2 from wrapping around.
    if (parts.size() < 4 || !ToInt(parts[parts.size() - 2], width) || !ToInt(parts.back(), height)) {
        DB::LogError("PCChannalAPI OpenWeb needs a caption, an address, a width and a height: " + param);
        return;
    }
    std::string caption;
    // For "My Shop ADDRESS 800 600" there are five parts, so i runs over 0 and 1 and the caption
    // is "My Shop". Adding 3 to i avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 3 < parts.size(); ++i) caption += (i ? " " : "") + parts[i];
    if (msghander) msghander->open_web(parts[parts.size() - 3], caption, width, height);
}

// Sends one named mark, such as "start_up" from StartUp. The outcome is only logged, so a failed
// mark never stops the caller.
void PCChannalAPI::CPSReportingDot(const std::string& key) {
    DB::Log("CPSReportingDot req " + key);
    HttpPost([](const std::string& text, bool) { DB::Log("CPSReportingDot res " + text); },
             settings.xoApiUrl + std::string(kPaySegment) + "/rbl", {{"key", key}});
}

void PCChannalAPI::CPSReportingLevel(int32_t level) {
    DB::Log("CPSReportingLevel res openid *** level " + std::to_string(level));
    HttpPost([](const std::string& text, bool) { DB::Log("CPSReportingLevel res " + text); },
             settings.xoApiUrl + std::string(kPaySegment) + "/level",
             {{"openid", Openid()}, {"level", std::to_string(level)}});
}

// Returns a request number at once, and the verdict reaches the scripts later under the same
// number. Numbers start at 100 and rise by one, so overlapping checks can be told apart.
int32_t PCChannalAPI::XoReplaceBadWord(const std::string& msg, int32_t scene) {
    const int32_t resultID = idBadWord++;
    using engine::WebRequest;
    const std::string url = settings.xoApiUrl + std::string(kPaySegment) +
                            "/uic_fillter?openid=" + WebRequest::EscapeURL(Openid()) +
                            "&openkey=" + WebRequest::EscapeURL(Openkey()) + "&text=" + WebRequest::EscapeURL(msg) +
                            "&text_scene=" + std::to_string(scene);
    // Logs the message rather than the address, because the address holds the openid and openkey.
    DB::Log("PCChannalAPI XoReplaceBadWord msg=" + msg);
    // The text, scene and number are captured by value, since this call has returned by the time
    // the answer comes.
    HttpGet([this, msg, scene, resultID](
                bool isError, const std::string& text) { OnBadWordReply(msg, scene, resultID, isError, text); },
            url);
    return resultID;
}

// Builds one table and passes it to the script function. A failed request still calls the script,
// with ret 0; a malformed answer is logged and returns early, so the script gets no call for that
// number.
void PCChannalAPI::OnBadWordReply(const std::string& msg, int32_t scene, int32_t resultID, bool isError,
                                  const std::string& text) {
    DB::Log("PCChannalAPI XoReplaceBadWord res result=" + text);
    script::Value::DictT t;
    if (isError) {
        t.emplace_back("ret", script::Value(0));
    } else {
        const auto answer = nlohmann::json::parse(text, nullptr, false);
        if (!answer.is_object()) {
            DB::LogError("PCChannalAPI XoReplaceBadWord answer is not a JSON object");
            return;
        }
        for (const auto& [key, value] : answer.items()) {
            if (key == "text_result_list_") {
                // The list's shape is tested before anything is handed over, so one bad item drops
                // the whole answer instead of passing on part of it.
                if (!value.is_array()) {
                    DB::LogError("PCChannalAPI XoReplaceBadWord text_result_list_ is not a list");
                    return;
                }
                for (const auto& item : value) {
                    if (!item.is_object()) {
                        DB::LogError("PCChannalAPI XoReplaceBadWord text_result_list_ holds a non-object");
                        return;
                    }
                }
            }
            t.emplace_back(key, ToScript(value));
        }
    }
    // The original text, scene and number are added to both failed and good answers, so the script
    // can match the result to its request.
    t.emplace_back("orgMsg", script::Value(msg));
    t.emplace_back("orgScene", script::Value(scene));
    t.emplace_back("resultID", script::Value(resultID));
    CallScripts(kBadWordBack, std::move(t));
}
