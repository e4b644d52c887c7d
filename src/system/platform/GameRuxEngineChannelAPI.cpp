/*
 * Connects the game to a channel through a native engine library and web requests. GetInstance
 * loads and initialises the library and creates the component; Login then reads the launch
 * parameters from the library, and the uid, skey, gkey and exts in them feed the later calls. Pay
 * hands an order to the library. CreateRole and UpdatePlayerInfo both go through ReportingData,
 * which asks for the server ids before it sends the event. The library and its native object are
 * static, and QuitApplication releases that object.
 */
#include "system/platform/GameRuxEngineChannelAPI.h"
#include "system/core/util/TextFields.h"

#include <charconv>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "host/GuardedBuffer.h"
#include "host/NativeLibrary.h"
#include "system/core/log/DB.h"
#include "system/core/util/Util.h"
#include "system/lua/CLuaManager.h"
#include "system/platform/WindowsRatio.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/platform/ZebSDKInterface.h"

engine::Ref<GameRuxEngineChannelAPI> GameRuxEngineChannelAPI::instance;
void* GameRuxEngineChannelAPI::m_pNativeObject = nullptr;
bool GameRuxEngineChannelAPI::m_bInit = false;
std::string GameRuxEngineChannelAPI::gkey;
std::string GameRuxEngineChannelAPI::gid;
std::string GameRuxEngineChannelAPI::dept;
host::WindowHandle GameRuxEngineChannelAPI::ptrWnd = 0;

namespace {

using engine::WebRequest;

// The library's entry points (MwRux::SDKHelper's declarations).
struct EngineLibrary {
    using Init = int(const char* chGkey, int gType, unsigned long long hWndGameHwnd);
    using GetInterface = void*();
    using GetGameParam = int(void* ge, char* chParam, int iSize);
    using ShowMiniPayWnd = int(void* ge, const char* chUserID, const char* chSkey, const char* chAmount,
                               const char* chRid, const char* chPid, const char* strExtscp, const char* strPayKey);
    using Release = int(void* ge);

    std::unique_ptr<host::NativeLibrary> lib;
    Init* init = nullptr;
    GetInterface* getInterface = nullptr;
    GetGameParam* getGameParam = nullptr;
    ShowMiniPayWnd* showMiniPayWnd = nullptr;
    Release* release = nullptr;
};

// Returns the slot by reference, so that LoadLibrary can fill it and ResetForTests can empty it.
// It starts out null and stays null until a load has fully succeeded.
std::unique_ptr<EngineLibrary>& Library() {
    static std::unique_ptr<EngineLibrary> lib;
    return lib;
}

EngineLibrary* LoadLibrary(const PCChannelSettings& settings) {
    auto& slot = Library();
    if (slot) return slot.get();
    const std::string path = settings.ruxNativeDir + "/" + GameRuxEngineChannelAPI::kLibraryFile;
    std::string error;
    auto lib = host::NativeLibrary::Open(path, error);
    if (!lib) {
        DB::LogError("GameRuxEngineChannelAPI cannot load the engine library: " + error);
        return nullptr;
    }
    auto e = std::make_unique<EngineLibrary>();
    e->init = lib->Function<EngineLibrary::Init>("GameEngine_Init_f");
    e->getInterface = lib->Function<EngineLibrary::GetInterface>("GameEngine_GetInterface_f");
    e->getGameParam = lib->Function<EngineLibrary::GetGameParam>("IGetGameParam_f");
    e->showMiniPayWnd = lib->Function<EngineLibrary::ShowMiniPayWnd>("BShowMiniPayWnd_f");
    e->release = lib->Function<EngineLibrary::Release>("GameEngine_Release_f");
    // All or nothing: the struct is stored only once its five entry points are found, so callers
    // check for a null EngineLibrary and not for each pointer. After a failure nothing is cached,
    // and another call tries the load again.
    if (!e->init || !e->getInterface || !e->getGameParam || !e->showMiniPayWnd || !e->release) {
        DB::LogError("GameRuxEngineChannelAPI the engine library lacks an entry point: " + path);
        return nullptr;
    }
    e->lib = std::move(lib);
    slot = std::move(e);
    return slot.get();
}

constexpr auto Split = &TextFields::Split;
constexpr auto Words = &TextFields::Words;

bool IsInt(const std::string& s) {
    int64_t v = 0;
    // from_chars accepts no leading space or plus sign and tells where it stopped, so the whole
    // text must be digits with an optional minus. -5 passes, 12a stops before the a and fails, and
    // a number beyond 64 bits fails by its error code.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

std::string RemoveAll(std::string s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
    return s;
}

// A JSON member as text: texts as they are, other values as written.
std::optional<std::string> TextOf(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return std::nullopt;
    const auto& v = j[key];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null() || v.is_object() || v.is_array()) return std::nullopt;
    return v.dump();
}

}  // namespace

GameRuxEngineChannelAPI* GameRuxEngineChannelAPI::GetInstance() {
    if (instance) return instance.get();
    const PCChannelSettings settings = PCChannelSettings::Read();
    // A key that is already set wins over the settings, and it has to be in place before init,
    // which receives it.
    if (gkey.empty()) gkey = settings.ruxGkey;
    gid = settings.ruxGid;
    dept = settings.ruxDept;
    // The component below is created whatever happens here. m_bInit turns true only when the
    // library loads, init answers non-zero and an object comes back; QuitApplication releases the
    // object on that flag.
    if (EngineLibrary* lib = LoadLibrary(settings)) {
        if (lib->init(gkey.c_str(), 2, GetProcessWnd())) {
            m_pNativeObject = lib->getInterface();
            if (m_pNativeObject) {
                m_bInit = true;
                DB::Log("GameRuxEngineChannelAPI Init success");
            }
        }
    }
    auto go = engine::GameObject::Create(kObjectName);
    engine::GameObject::DontDestroyOnLoad(go);
    instance = go->AddComponent<GameRuxEngineChannelAPI>();
    go->AddComponent<WindowsRatio>();
    WindowsRatio::isWantsToQuit = true;
    return instance.get();
}

// Members are initialised in the order the class declares them, so settings must be declared
// before pay_key, which is taken from it.
GameRuxEngineChannelAPI::GameRuxEngineChannelAPI() : settings(PCChannelSettings::Read()), pay_key(settings.ruxPayKey) {}

// Finds the first window that has no parent and belongs to this process. The callback answers true
// to go on and false to stop, so a walk that ran to its end found nothing and the result is 0,
// even if ptrWnd still holds a handle from an earlier call.
host::WindowHandle GameRuxEngineChannelAPI::GetProcessWnd() {
    host::WindowSystem& ws = host::WindowSystem::Get();
    const uint32_t own = ws.CurrentProcessId();
    const bool walkedAll = ws.EnumWindows([&](host::WindowHandle h) {
        if (ws.GetParent(h) != 0) return true;
        uint32_t process = 0;
        ws.GetWindowThreadProcessId(h, &process);
        if (process != own) return true;
        ptrWnd = h;
        // Clearing the last error lets the check after the walk tell a stop made here from a walk
        // that failed.
        ws.SetLastError(0);
        return false;
    });
    return !walkedAll && ws.GetLastError() == 0 ? ptrWnd : 0;
}

bool GameRuxEngineChannelAPI::IsClientLogin() {
    const bool b = exts.find("pc|3") != std::string::npos;
    DB::Log("exts=" + exts + " b:" + (b ? "True" : "False"));
    return b;
}

// Needs the library and its object; Login checks both first. The first call passes no buffer and
// gets the size, the second fills a buffer made from it.
void GameRuxEngineChannelAPI::ReadLaunchParameters() {
    EngineLibrary* lib = Library().get();
    const int n = lib->getGameParam(m_pNativeObject, nullptr, 0);
    if (n <= 0 || n > kMaxParamBytes) {
        DB::LogError("GameRuxEngineChannelAPI launch parameters: unusable size " + std::to_string(n));
        return;
    }
    // Room for the terminating zero beyond the n characters asked for.
    host::GuardedBuffer buffer(size_t(n) + 1);
    lib->getGameParam(m_pNativeObject, buffer.data(), int(buffer.capacity()));
    const auto text = buffer.Text();
    if (!text) {
        DB::LogError("GameRuxEngineChannelAPI launch parameters: the library wrote past its buffer of " +
                     std::to_string(buffer.capacity()) + " bytes");
        return;
    }
    // Known names overwrite their fields, unknown ones are passed over, and missing ones leave the
    // old value. With gkey=abc&uid=7 only gkey and uid change. gkey is static, and later reports
    // send the new one as gname.
    for (const std::string& part : Split(*text, '&')) {
        if (part.rfind("gkey=", 0) == 0) {
            gkey = RemoveAll(part, "gkey=");
        } else if (part.rfind("uid=", 0) == 0) {
            uid = RemoveAll(part, "uid=");
        } else if (part.rfind("skey=", 0) == 0) {
            skey = RemoveAll(part, "skey=");
        } else if (part.rfind("platform=", 0) == 0) {
            platform = RemoveAll(part, "platform=");
        } else if (part.rfind("exts=", 0) == 0) {
            exts = RemoveAll(part, "exts=");
            DB::Log("exts=" + exts);
        }
    }
}

void GameRuxEngineChannelAPI::Login() {
    EngineLibrary* lib = Library().get();
    // Asks again for the object if there is none yet. The parameters are read before the payload
    // is built because they supply its uid; without the library the request goes out with the uid
    // already held.
    if (!m_pNativeObject && lib) m_pNativeObject = lib->getInterface();
    if (m_pNativeObject && lib) ReadLaunchParameters();
    nlohmann::ordered_json payload;
    payload["protocol"] = 30400;
    payload["uid"] = uid;
    HttpPost(
        [this](const std::string& text, bool isError) {
            const auto plain = isError ? std::nullopt : DecodeString(text);
            if (!plain) {
                DB::LogError("GameRuxEngineChannelAPI Login reply cannot be unscrambled");
                return;
            }
            if (ZebSDKCallback* cb = ZebSDKCallback::getInstance()) cb->OnLoginSuc(*plain);
            if (const auto id = TextOf(nlohmann::json::parse(*plain, nullptr, false), "sdkUserId"))
                uid = *id;
            else
                DB::LogError("GameRuxEngineChannelAPI Login reply holds no sdkUserId");
        },
        settings.ruxLoginUrl + "/apil/a30400", {{"data", EncodeString(payload.dump())}});
}

void GameRuxEngineChannelAPI::Pay(const std::string& param) {
    DB::Log("GameRuxEngineChannelAPI pay " + param);
    const auto parts = Words(param);
    if (parts.size() < 8 || !IsInt(parts[1])) {
        DB::LogError("GameRuxEngineChannelAPI pay needs eight parts with a whole number second: " + param);
        return;
    }
    // These references point into parts, which lives to the end of the method. The amount is
    // passed on as the text that came in. ext joins the channel id with parts 2, 6 and 7, so C, p,
    // x and 9 give C|p|x|9.
    const std::string& amount = parts[0];
    const std::string& pid = parts[4];
    const std::string& rid = parts[7];
    const std::string ext = ZebSDKInterface::Instance()->GetChannelID() + "|" + parts[2] + "|" + parts[6] + "|" + rid;
    DB::Log("exts=" + ext);
    EngineLibrary* lib = Library().get();
    if (!m_pNativeObject || !lib) {
        DB::LogError("GameRuxEngineChannelAPI pay without the engine library: " + param);
        return;
    }
    lib->showMiniPayWnd(m_pNativeObject, uid.c_str(), skey.c_str(), amount.c_str(), rid.c_str(), pid.c_str(),
                        ext.c_str(), pay_key.c_str());
}

void GameRuxEngineChannelAPI::CreateRole(const std::string& info) {
    DB::Log("GameRuxEngineChannelAPI CreateRole info=" + info);
    const auto j = nlohmann::json::parse(info, nullptr, false);
    const auto role = TextOf(j, "roleId"), server = TextOf(j, "serverId"), name = TextOf(j, "roleName");
    if (!role || !server || !name) {
        DB::LogError("GameRuxEngineChannelAPI CreateRole needs a JSON object with roleId, serverId and roleName");
        return;
    }
    // Both must be stored before ReportingData runs: it copies roleid at once and falls back to
    // sid when the answer gives 0 as the server id.
    roleid = *role;
    sid = *server;
    ReportingData("create_role", "&rolename=" + WebRequest::EscapeURL(*name) + "&channel=0&poster=0&site=0&prof=0");
}

void GameRuxEngineChannelAPI::UpdatePlayerInfo(const std::string& info) {
    const auto parts = Words(info);
    if (parts.size() < 3) {
        DB::LogError("GameRuxEngineChannelAPI UpdatePlayerInfo needs three parts: " + info);
        return;
    }
    roleid = parts[0];
    // The fragment starts with & because ReportingData appends it unchanged to a finished query,
    // so values that vary have to be escaped here.
    ReportingData("login", "&level=" + WebRequest::EscapeURL(parts[2]) + "&map_id=0");
}

// Works in two steps: it asks for the server ids of the role, then sends the event with them to
// the statistics address. The time is taken at the start, so it marks the event and not the
// arrival of the answer.
void GameRuxEngineChannelAPI::ReportingData(const std::string& type, const std::string& info) {
    // Each call keeps its own values until its answers arrive.
    const int64_t t = Util::getS();
    const std::string role = roleid;
    const std::string url = settings.ruxEngineCenterUrl + kPaySegment + "/serverids?id=" + WebRequest::EscapeURL(role);
    DB::Log("GameRuxEngineChannelAPI sid 请求URL:" + url);
    HttpGet(
        [this, type, info, t, role](bool isError, const std::string& text) {
            if (isError) return;
            const auto plain = DecodeString(text);
            if (!plain) return;
            const auto j = nlohmann::json::parse(*plain, nullptr, false);
            std::string s = TextOf(j, "server_id").value_or("");
            std::string old = TextOf(j, "reg_server_id").value_or("");
            const std::string ip = TextOf(j, "ip").value_or("");
            if (!j.is_object()) return;
            // A server id of 0 is replaced by sid, and only then a registered id of 0 by s. The
            // order matters: with 0 for both and a sid of 5, s becomes 5 first and old then takes
            // that 5.
            if (s == "0") s = sid;
            if (old == "0") old = s;
            oldsid = old;
            auto query = [&](bool forLog) {
                return settings.ruxStatsUrl + "/t/gameinfo/log?interface=" + WebRequest::EscapeURL(type) +
                       "&gid=" + WebRequest::EscapeURL(gid) + "&sid=" + WebRequest::EscapeURL(s) +
                       "&oldsid=" + WebRequest::EscapeURL(old) +
                       "&user=" + (forLog ? std::string("***") : WebRequest::EscapeURL(uid)) +
                       "&roleid=" + WebRequest::EscapeURL(role) + "&dept=" + WebRequest::EscapeURL(dept) +
                       "&time=" + std::to_string(t) + "&gname=" + WebRequest::EscapeURL(gkey) +
                       "&ip=" + WebRequest::EscapeURL(ip) + info;
            };
            DB::Log("GameRuxEngineChannelAPI ReportingData 请求URL:" + query(true));
            HttpGet(
                [](bool, const std::string& answer) {
                    DB::Log("GameRuxEngineChannelAPI ReportingData 返回===" + answer);
                },
                query(false));
        },
        url);
}

void GameRuxEngineChannelAPI::QuitApplication() {
    // m_bInit guards the release, and clearing it together with the pointer keeps a second call
    // from releasing the same object twice. The game quits either way.
    if (m_bInit) {
        if (EngineLibrary* lib = Library().get()) lib->release(m_pNativeObject);
        m_bInit = false;
        m_pNativeObject = nullptr;
    }
    engine::Application::Quit();
}

int32_t GameRuxEngineChannelAPI::ReplaceBadWord(const std::string& msg, int32_t scene, const std::string& server_id,
                                                const std::string& role, const std::string& name,
                                                const std::string& type, const std::string& to_roleid) {
    // The request gets the counter's value before it moves on: at 4 this one gets 4 and the next
    // 5. The answer carries the number as resultID, so the receiver can match it to the value
    // returned here.
    const int32_t resultID = idBadWord++;
    auto query = [&](bool forLog) {
        return settings.ruxEngineCenterUrl + kPaySegment + "/checkChat?server_id=" + WebRequest::EscapeURL(server_id) +
               "&qid=" + (forLog ? std::string("***") : WebRequest::EscapeURL(uid)) +
               "&roleid=" + WebRequest::EscapeURL(role) + "&name=" + WebRequest::EscapeURL(name) +
               "&type=" + WebRequest::EscapeURL(type) + "&to_roleid=" + WebRequest::EscapeURL(to_roleid) +
               "&content=" + WebRequest::EscapeURL(msg);
    };
    DB::Log("RuxReplaceBadWord req " + query(true));
    HttpGet(
        [msg, scene, resultID](bool isError, const std::string& text) {
            DB::Log("RuxReplaceBadWord res " + text);
            script::Value::DictT t;
            // A failed request is told by a ret of 0 and has no result; a successful one has the
            // server's text as result and no ret.
            if (isError) t.emplace_back("ret", script::Value(0));
            t.emplace_back("orgMsg", script::Value(msg));
            t.emplace_back("orgScene", script::Value(scene));
            t.emplace_back("resultID", script::Value(resultID));
            if (!isError) t.emplace_back("result", script::Value(text));
            if (CLuaManager* lua = CLuaManager::getInstance())
                lua->callFunction(kBadWordBack, {script::Value::Dict(std::move(t))});
        },
        query(false));
    return resultID;
}

void GameRuxEngineChannelAPI::ResetForTests() {
    instance = nullptr;
    m_pNativeObject = nullptr;
    m_bInit = false;
    // GetInstance takes gkey from the settings only when it is empty, so it has to be cleared for
    // the settings to count again.
    gkey.clear();
    gid.clear();
    dept.clear();
    ptrWnd = 0;
    Library().reset();
}
