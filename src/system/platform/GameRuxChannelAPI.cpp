/*
 * Takes a player from the launch arguments to login, payment and role reports. StartUp fills the
 * shared fields (gkey, loginUid, sid, exts or token) from the command line, Login replaces
 * loginUid with the id the server answers, and later requests read these fields, so StartUp runs
 * first and Login next. Answers arrive in callbacks, which may change loginUid, sid and oldsid or
 * send a follow-up request. Pay pages run as child processes listed in m_browsers, which Update,
 * Pay and the quit hooks clear out. Requests are logged with *** for the user id.
 */
#include "system/platform/GameRuxChannelAPI.h"
#include "system/core/util/TextFields.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/CommandLine.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "host/GuardedBuffer.h"
#include "host/NativeLibrary.h"
#include "system/core/log/DB.h"
#include "system/core/scene/CCamera.h"
#include "system/core/util/Util.h"
#include "system/platform/WindowsRatio.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/platform/ZebSDKInterface.h"
#include "toolkit/input/UICamera.h"

extern char** environ;

engine::Ref<GameRuxChannelAPI> GameRuxChannelAPI::instance;

namespace {

using engine::WebRequest;

constexpr auto Split = &TextFields::Split;
constexpr auto Words = &TextFields::Words;
constexpr auto ToInt = &TextFields::ToInt;

// Each search resumes at the last cut, so a repeated prefix goes every time: "gkey=agkey=b"
// without "gkey=" leaves "ab". The text to remove must not be empty, since an empty text is found
// everywhere and the loop would not end.
std::string RemoveAll(std::string s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
    return s;
}

// Reads a scalar member as text, so the number 12 and the string "12" look the same to callers. A
// missing key, null, object or array gives nullopt, and so does the value left by a failed parse
// without exceptions, because it is not an object.
std::optional<std::string> TextOf(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return std::nullopt;
    const auto& v = j[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null() || v.is_object() || v.is_array()) return std::nullopt;
    return v.dump();
}

// "{0}...{7}" filled with the values in order.
std::string Fill(std::string format, const std::vector<std::string>& values) {
    // The search goes on behind the inserted value, so a value that contains its own slot is not
    // filled again. With the values 7 and abc, uid={0}&gkey={1} first becomes uid=7&gkey={1} and
    // then uid=7&gkey=abc.
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string slot = "{" + std::to_string(i) + "}";
        for (size_t at = format.find(slot); at != std::string::npos; at = format.find(slot, at + values[i].size()))
            format.replace(at, slot.size(), values[i]);
    }
    return format;
}

std::string FormJson(const PCChannalBase::Form& form, const char* hidden) {
    nlohmann::ordered_json j;
    for (const auto& [k, v] : form) j[k] = k == hidden ? std::string("***") : v;
    return j.dump();
}

}  // namespace

GameRuxChannelAPI* GameRuxChannelAPI::GetInstance() {
    if (instance) return instance.get();
    auto go = engine::GameObject::Create(kObjectName);
    engine::GameObject::DontDestroyOnLoad(go);
    instance = go->AddComponent<GameRuxChannelAPI>();
    go->AddComponent<WindowsRatio>();
    return instance.get();
}

GameRuxChannelAPI::GameRuxChannelAPI() : settings(PCChannelSettings::Read()) {}

// Reads the arguments in one of two ways: cloud mode takes a token from argument 1, launcher mode
// a window number from argument 1 and name=value pairs from argument 2. Without a cloud token it
// returns early and msgHandler is not created.
void GameRuxChannelAPI::StartUp() {
    const std::vector<std::string>& args = engine::CommandLine::GetArgs();
    DB::Log("GameRuxChannalAPI Init Length " + std::to_string(args.size()));
    if (ZebSDKInterface::Instance()->GetChannelID() == kCloudChannel) isCloud = true;
    if (isCloud) {
        gkey = settings.ruxCloudGkey;
        if (args.size() < 2) {
            DB::LogError("GameRuxChannalAPI cloud mode needs the token argument");
            return;
        }
        token = RemoveAll(args[1], "--token=");
        std::string error;
        const auto lib = host::NativeLibrary::Open(settings.ruxNativeDir + "/" + std::string(kCloudLibraryFile), error);
        using GetTokenBuff = int(char* lpBuff, int nBufLen);
        auto* rewrite = lib ? lib->Function<GetTokenBuff>("GetTokenBuff") : nullptr;
        if (!rewrite) {
            DB::LogError("GameRuxChannalAPI cannot use the cloud library: " + (lib ? "no GetTokenBuff" : error));
        } else {
            // The library is told the whole capacity, the terminating zero included.
            host::GuardedBuffer buffer(token.size() + 1, token);
            const int rc = rewrite(buffer.data(), int(buffer.capacity()));
            if (const auto text = buffer.Text())
                token = *text;
            else
                DB::LogError("GameRuxChannalAPI the cloud library wrote past its token buffer of " +
                             std::to_string(buffer.capacity()) + " bytes");
            DB::Log("Rux云登录返回结果:" + std::to_string(rc));
        }
    } else {
        if (args.size() >= 2 && !ToInt(args[1], hWndParent)) {
            DB::LogError("GameRuxChannalAPI the window argument is not a whole number");
            hWndParent = 0;
        }
        if (args.size() >= 3) {
            // rfind with position 0 tests whether the part begins with the name. So
            // gkey=abc&uid=7&skey=S1&exts=pc|3 sets gkey to abc, loginUid to 7, sid to S1 and exts
            // to pc|3, in whatever order they come. Other names are ignored, and a name left out
            // keeps its old value.
            for (const std::string& part : Split(args[2], '&')) {
                if (part.rfind("gkey=", 0) == 0)
                    gkey = RemoveAll(part, "gkey=");
                else if (part.rfind("uid=", 0) == 0)
                    loginUid = RemoveAll(part, "uid=");
                else if (part.rfind("skey=", 0) == 0)
                    sid = RemoveAll(part, "skey=");
                else if (part.rfind("exts=", 0) == 0)
                    exts = RemoveAll(part, "exts=");
            }
        }
    }
    // The step through uint32_t stops the sign from spreading into the upper half: -2 becomes
    // 4294967294 and not 18446744073709551614.
    msgHandler = std::make_unique<GameRuxMsgHandler>(uint64_t(uint32_t(hWndParent)));
}

void GameRuxChannelAPI::Login() {
    nlohmann::ordered_json payload;
    payload["protocol"] = 30400;
    if (isCloud) {
        payload["package"] = 30410001;
        payload["token"] = token;
    } else {
        payload["uid"] = loginUid;
    }
    HttpPost(
        [this](const std::string& text, bool isError) {
            const auto plain = isError ? std::nullopt : DecodeString(text);
            if (!plain) {
                DB::LogError("GameRuxChannalAPI Login reply cannot be unscrambled");
                return;
            }
            if (ZebSDKCallback* cb = ZebSDKCallback::getInstance()) cb->OnLoginSuc(*plain);
            if (const auto id = TextOf(nlohmann::json::parse(*plain, nullptr, false), "sdkUserId"))
                loginUid = *id;
            else
                DB::LogError("GameRuxChannalAPI Login reply holds no sdkUserId");
        },
        settings.ruxLoginUrl + "/apil/a30400", {{"data", EncodeString(payload.dump())}});
}

void GameRuxChannelAPI::LoginOut() {
    if (ZebSDKCallback* cb = ZebSDKCallback::getInstance()) cb->OnLogout();
}

void GameRuxChannelAPI::Pay(const std::string& param) {
    DB::Log("pay " + param);
    const auto parts = Words(param);
    int32_t money = 0, unused = 0;
    // Eight parts are needed because the highest index read below is 7, the role id. The amount
    // goes out as the printed form of the parsed number, not as the text that came in.
    if (parts.size() < 8 || !ToInt(parts[0], money) || !ToInt(parts[1], unused)) {
        DB::LogError("GameRuxChannalAPI pay needs eight parts, the first two whole numbers: " + param);
        return;
    }
    const std::string productID = parts[4], roleId = parts[7], extra = parts[6];
    const std::string ext = ZebSDKInterface::Instance()->GetChannelID() + "|" + productID + "|" + extra + "|" + roleId;
    const std::string amount = std::to_string(money);
    // Asks the channel server for a signature first and opens the page in the callback. The
    // order's values are captured by copy because they are locals that may be gone by then, while
    // loginUid, gkey and sid are read from the object when the answer comes.
    HttpPost(
        [this, productID, roleId, ext, amount](const std::string& text, bool) {
            DB::Log("pay getSign res " + text);
            const auto j = nlohmann::json::parse(text, nullptr, false);
            // TextOf makes the number 1 and the text "1" equal. An answer that is not a JSON
            // object has no result and ends here too.
            const auto result = TextOf(j, "result");
            if (!result || *result != "1") return;
            const std::string sign = TextOf(j, "data").value_or("");
            // Both formats number their slots alike, so one list of values serves them; the cloud
            // one adds is_new=yes. The forLog form has *** in place of the user id and goes only
            // to the log.
            auto address = [&](bool cloud, bool forLog) {
                const char* format = cloud ? "/mini.html?uid={0}&platform=wan&is_new=yes&gkey={1}&skey={2}&amount={3}"
                                             "&rid={4}&pid={5}&sign={6}&exts_cp={7}"
                                           : "/mini.html?uid={0}&platform=wan&gkey={1}&skey={2}&amount={3}&rid={4}"
                                             "&pid={5}&sign={6}&exts_cp={7}";
                std::vector<std::string> values{
                    forLog ? "***" : loginUid, gkey, sid, amount, roleId, productID, sign, ext};
                for (size_t i = 0; i < values.size(); ++i)
                    if (!(forLog && i == 0)) values[i] = WebRequest::EscapeURL(values[i]);
                return settings.ruxPayPageUrl + Fill(format, values);
            };
            DB::Log("Pay web :" + address(isCloud, true));
            // Earlier pay programs are ended before a new page opens, so m_browsers never holds
            // more than one.
            EndBrowsers();
            if (!isCloud) {
                StartBrowser(address(false, false));
                return;
            }
            auto payJson = [&](bool forLog) {
                nlohmann::ordered_json p;
                p["payurl"] = address(true, forLog);
                p["item_id"] = productID;
                p["qid"] = forLog ? std::string("***") : loginUid;
                p["gkey"] = gkey;
                p["skey"] = sid;
                p["amount"] = amount;
                p["platform"] = "wan";
                p["pid"] = productID;
                p["rid"] = roleId;
                p["sign"] = sign;
                p["exts_cp"] = ext;
                p["is_new"] = "yes";
                return p.dump();
            };
            DB::Log("lpPayUrl :" + payJson(true));
            std::string error;
            const auto lib =
                host::NativeLibrary::Open(settings.ruxNativeDir + "/" + std::string(kCloudLibraryFile), error);
            using GoPayUrl = int(const char* lpPayUrl);
            auto* go = lib ? lib->Function<GoPayUrl>("GoPayUrl") : nullptr;
            if (!go) {
                DB::LogError("GameRuxChannalAPI cannot use the cloud library: " + (lib ? "no GoPayUrl" : error));
                return;
            }
            const std::string url = payJson(false);
            DB::Log("Pay web Res :" + std::to_string(go(url.c_str())));
        },
        settings.ruxLoginUrl + std::string(kPaySegment) + "/getSign",
        {{"uid", loginUid}, {"skey", sid}, {"amount", amount}, {"rid", roleId}, {"pid", productID}, {"exts_cp", ext}});
}

void GameRuxChannelAPI::StartBrowser(const std::string& address) {
    const std::string program = settings.ruxBrowserPath;
    std::vector<std::string> store{program, address};
    // posix_spawn wants writable char pointers and a null at the end. They point into store, which
    // therefore has to live until the call returns.
    std::vector<char*> argv{store[0].data(), store[1].data(), nullptr};
    pid_t pid = -1;
    // An argument array, no shell: the address cannot become a command.
    const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        DB::LogError("GameRuxChannalAPI cannot start the pay page " + program + ": " + std::strerror(rc));
        return;
    }
    m_browsers.push_back(pid);
}

void GameRuxChannelAPI::ReapBrowsers() {
    std::erase_if(m_browsers, [](pid_t pid) {
        int status = 0;
        // With WNOHANG, waitpid gives 0 while the program still runs, and its entry stays. The pid
        // itself means the program has ended and is now collected, and ECHILD means there is no
        // such child left to wait for; both drop the entry.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void GameRuxChannelAPI::EndBrowsers() {
    // Collecting the finished programs first leaves only children that have not been waited for.
    // The system does not give their pids to others, so the signal below reaches the programs
    // started here.
    ReapBrowsers();
    for (pid_t pid : m_browsers) {
        ::kill(pid, SIGTERM);
        int status = 0;
        // Blocks until the program has really ended. A wait broken off by a signal (EINTR) is
        // started again, so that no zombie stays behind.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    m_browsers.clear();
}

void GameRuxChannelAPI::Update() { ReapBrowsers(); }

// Action 0 becomes create_role, 1 becomes login, and other numbers give an empty interface name.
// An empty oldsid falls back to sid, so both fields then carry the same key.
void GameRuxChannelAPI::ReportingLog(int32_t action, int32_t playerId, const std::string& name, int32_t level) {
    const char* interfaceName = action == int32_t(ReportAction::RoleCreate)  ? "create_role"
                                : action == int32_t(ReportAction::RoleLogin) ? "login"
                                                                             : "";
    const Form form{{"interface", interfaceName},
                    {"gid", settings.ruxGid},
                    {"sid", sid},
                    {"oldsid", oldsid.empty() ? sid : oldsid},
                    {"user", loginUid},
                    {"roleid", std::to_string(playerId)},
                    {"dept", settings.ruxDept},
                    {"time", std::to_string(Util::getS())},
                    {"gname", gkey},
                    {"rolename", name},
                    {"level", std::to_string(level)},
                    {"ip", GetLocalIP()}};
    DB::Log("ReportingLog 请求明文:" + FormJson(form, "user"));
    HttpPost([](const std::string& text, bool) { DB::Log("ReportingLog res " + text); },
             settings.ruxStatsUrl + "/t/gameinfo/log", form);
}

void GameRuxChannelAPI::CreateRole(const std::string& info) {
    const auto parts = Words(info);
    int32_t playerId = 0, level = 0;
    if (parts.size() < 3 || !ToInt(parts[0], playerId) || !ToInt(parts[2], level)) {
        DB::LogError("GameRuxChannalAPI CreateRole needs a role id, a name and a level: " + info);
        return;
    }
    ReportingLog(int32_t(ReportAction::RoleCreate), playerId, parts[1], level);
}

void GameRuxChannelAPI::UpdatePlayerInfo(const std::string& info) {
    const auto parts = Words(info);
    int32_t playerId = 0, level = 0;
    if (parts.size() < 3 || !ToInt(parts[0], playerId) || !ToInt(parts[2], level)) {
        DB::LogError("GameRuxChannalAPI UpdatePlayerInfo needs a role id, a name and a level: " + info);
        return;
    }
    // Unlike CreateRole, which reports at once with the sid it holds, this leaves the report to
    // ReqServerInfo, which sends it after the answer has refreshed sid and oldsid.
    ReqServerInfo(int32_t(ReportAction::RoleLogin), playerId, parts[1], level);
    CCamera* holder = CCamera::getInstance();
    if (holder && holder->uiCamera) {
        if (auto ui = holder->uiCamera->GetGameObject()->GetComponent<toolkit::UICamera>()) ui->autoHideCursor = false;
    }
}

void GameRuxChannelAPI::ReqServerInfo(int32_t action, int32_t playerId, const std::string& name, int32_t level) {
    const std::string base =
        settings.ruxCenterUrl + std::string(kPaySegment) + "/reg_server?role_id=" + std::to_string(playerId) + "&uid=";
    DB::Log("ReqServerInfo url : " + base + "***");
    HttpGet(
        [this, action, playerId, name, level](bool isError, const std::string& text) {
            DB::Log("ReqServerInfo res " + text);
            if (isError) return;
            const auto j = nlohmann::json::parse(text, nullptr, false);
            if (!j.is_object()) {
                DB::LogError("GameRuxChannalAPI ReqServerInfo answer is not a JSON object");
                return;
            }
            // Each id is replaced only when the answer carries it, so a partial answer keeps the
            // earlier value. Both are set before ReportingLog, which reads them.
            if (const auto s = TextOf(j, "sid")) sid = *s;
            if (const auto s2 = TextOf(j, "sid2")) oldsid = *s2;
            ReportingLog(action, playerId, name, level);
        },
        base + WebRequest::EscapeURL(loginUid));
}

void GameRuxChannelAPI::UpdateLevel(const std::string& info) {
    const auto p = Split(info, ',');
    int32_t playerId = 0, level = 0, power = 0, sex = 0;
    // Index 13 is the last one read, hence fourteen fields; 3 to 9 are not looked at. The text is
    // split at commas, so no field may contain one.
    if (p.size() < 14 || !ToInt(p[0], playerId) || !ToInt(p[2], level) || !ToInt(p[10], power) || !ToInt(p[11], sex)) {
        DB::LogError("GameRuxChannalAPI UpdateLevel needs fourteen fields: " + info);
        return;
    }
    ReportingRoleInfo(playerId, level, p[1], power, sex, p[12], p[13]);
}

void GameRuxChannelAPI::ReportingRoleInfo(int32_t playerId, int32_t level, const std::string& name, int32_t power,
                                          int32_t sex, const std::string& partnerName, const std::string& profName) {
    const Form form{{"qid", loginUid},
                    {"server_id", sid},
                    {"playid", std::to_string(playerId)},
                    {"level", std::to_string(level)},
                    {"name", name},
                    {"topvalue", std::to_string(power)},
                    {"gender", sex == 1 ? "m" : "w"},
                    {"marry", partnerName},
                    {"job", profName},
                    {"rank", "0"}};
    DB::Log("ReportingRoleInfo 请求明文:" + FormJson(form, "qid"));
    HttpPost([](const std::string& text, bool) { DB::Log("ReportingRoleInfo res " + text); },
             settings.ruxLoginUrl + std::string(kPaySegment) + "/sendRole", form);
}

void GameRuxChannelAPI::OnApplicationQuit() {
    // While WindowsRatio answers true here, nothing is released and the clean-up is left to
    // OnDestroy.
    if (WindowsRatio::IsWantsToQuit()) return;
    EndBrowsers();
    // msgHandler is null when StartUp has not run or stopped early for lack of a cloud token.
    // Resetting it after Release leaves OnDestroy nothing more to free.
    if (msgHandler) {
        msgHandler->Release();
        msgHandler.reset();
    }
}

void GameRuxChannelAPI::OnDestroy() {
    EndBrowsers();
    msgHandler.reset();
}
