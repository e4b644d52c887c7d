/*
 * Carries calls from the game to the native application and text messages back. Outgoing calls go
 * by method name through CallActivity; incoming ones reach OnMessage through ReceiveMessage and
 * are passed to SDKMessageHandle. Create makes the scene object that receives messages and key
 * presses, so nothing arrives before it has run. Pay and role reports turn their structs into JSON
 * for the native side and give the caller a plain text summary. sdkConfig is kept here as raw
 * text, which SDKPlatform parses.
 */
#include "system/platform/SDKInterface.h"

#include <chrono>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"
#include "host/NativeBridge.h"
#include "host/NativeRef.h"
#include "system/core/log/DB.h"
#include "system/core/settings/ServerConfig.h"
#include "system/core/util/Util.h"
#include "system/platform/SDKMessageHandle.h"
#include "system/platform/ZebSDKCallback.h"

engine::Ref<SDKInterface> SDKInterface::instance;
std::optional<std::string> SDKInterface::sdkConfig;
std::string SDKInterface::sdkConfigSource;
std::optional<std::string> SDKInterface::CreateRoleTime;

namespace {

// The Windows editor counts as PC too; on other platforms CallActivity lets a missing native
// method through to the caller.
bool OnPc() {
    const engine::RuntimePlatform p = engine::Application::GetPlatform();
    return p == engine::RuntimePlatform::WindowsPlayer || p == engine::RuntimePlatform::WindowsEditor;
}

// An absent text stays in the JSON as null, so the set of keys is the same in every message and
// the native side can tell absent from empty.
nlohmann::ordered_json TextOrNull(const std::optional<std::string>& s) {
    return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
}

// Indent -1 gives one compact line. The replace handler puts U+FFFD in place of invalid UTF-8,
// where the default would throw, so a role name with broken bytes does not abort a report.
std::string Dump(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string Text(const std::optional<std::string>& s) { return s.value_or(""); }

// The file's text up to one byte past the cap.
std::optional<std::string> ReadConfigFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // One extra byte is enough to show that a file is too long: 5000 bytes on disk give 4097 here,
    // which ParseConfig refuses, while 4096 still pass its length test.
    std::string text(SDKInterface::kMaxConfigBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the end and fail flags but not bad, so it is no error;
    // gcount then trims the text to what was read.
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

}  // namespace

void SDKInterface::ResetForTests() {
    if (instance && instance->GetGameObject()) engine::GameObject::DestroyImmediate(instance->GetGameObject());
    instance.reset();
    sdkConfig.reset();
    sdkConfigSource.clear();
    CreateRoleTime.reset();
}

// The reference can outlast its scene object, so both are tested.
bool SDKInterface::Exists() { return instance && instance->GetGameObject(); }

void SDKInterface::Create() {
    if (Exists()) return;
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("SDKInterface");
    engine::GameObject::DontDestroyOnLoad(go);
    instance = go->AddComponent<SDKInterface>();
    // The scene object is in place before the native side starts, so there is a receiver for what
    // it sends.
    CallActivity("Init", {});
    DB::Log("SDKInterface Create and Init done!");

    const std::string file = engine::Application::GetStreamingAssetsPath() + "/txt/sdkConfig.txt";
    // The streaming file goes before the text resource. A file that is readable but empty still
    // counts as found: the resource is not tried, and the error below is logged.
    if (std::optional<std::string> text = ReadConfigFile(file)) {
        sdkConfig = std::move(text);
        sdkConfigSource = file;
        DB::LogError("SDKInterface Create using wwwSdkConfig=" + *sdkConfig);
    } else if (auto asset = engine::Resources::LoadTextAsset("txt/sdkConfig")) {
        // Cut to the same 4097 bytes as a file, so that ParseConfig refuses an overlong resource
        // too.
        sdkConfig = asset->GetText().substr(0, kMaxConfigBytes + 1);
        sdkConfigSource = "the text resource txt/sdkConfig";
        DB::LogError("SDKInterface Create using TextAsset SdkConfig=" + *sdkConfig);
    } else {
        sdkConfig.reset();
        sdkConfigSource = file + " (nor the text resource txt/sdkConfig)";
    }
    if (!sdkConfig || sdkConfig->empty()) DB::LogError("SDKInterface 未读取到sdkConfig配置文件");
}

void SDKInterface::Awake() {
    if (GetGameObject()) engine::GameObject::DontDestroyOnLoad(GetGameObject());
    // A live bridge keeps its place; a further component of this class does not take over.
    if (!Exists()) instance = engine::Ref<SDKInterface>(this);
}

std::optional<std::string> SDKInterface::CallActivity(const std::string& method, const std::vector<std::string>& args) {
    host::NativeBridge& bridge = host::NativeBridge::Get();
    host::NativeArgs nativeArgs(args.begin(), args.end());
    try {
        // The activity is fetched anew for each call, and inside the try, so a NativeMethodMissing
        // from the lookup is treated like one from the call itself.
        host::NativeRef activity(bridge, bridge.MainActivity());
        return bridge.Call(activity.get(), method, nativeArgs);
    } catch (const host::NativeMethodMissing& e) {
        // A PC build has no phone application behind it.
        if (!OnPc()) throw;
        DB::LogWarning("SDKInterface: no native " + method + " on this platform (" + e.what() + "); nothing done");
        return std::nullopt;
    }
}

bool SDKInterface::GetShieldPush() {
    const std::optional<std::string> answer = CallActivity("GetPushOpen", {});
    DB::Log("SDKInterface.GetShieldPush() : " + Text(answer));
    // Just the exact text "false" gives false. No answer (as on PC), an empty text or "False"
    // gives true.
    return !(answer && *answer == "false");
}

void SDKInterface::Login(const std::optional<std::string>& platform) {
    // An absent platform becomes a call without arguments, not one with an empty text.
    if (platform)
        CallActivity("Login", {*platform});
    else
        CallActivity("Login", {});
}

void SDKInterface::LoginOut() { CallActivity("LoginOut", {}); }

void SDKInterface::Exit() { CallActivity("Exit", {}); }

void SDKInterface::AddMethod(const std::string& methobName, const std::string& param) {
    CallActivity("AddMethod", {methobName, param});
}

std::string SDKInterface::OrderNumber(const ZebParams& param) {
    // Seeded once and shared by later calls without a lock, so orders must be numbered from one
    // thread at a time.
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> digit(1, 9);
    // Product "p6" at 1234567890123 ms with digit 4 gives "p612345678901234"; an absent product
    // leaves just the digits.
    return Text(param.productId) + std::to_string(Util::getMs()) + std::to_string(digit(random));
}

std::string SDKInterface::PayJson(const ZebParams& param, const std::string& orderNumber) {
    // ordered_json writes keys in the order they are first assigned, so moving a line here changes
    // the text sent.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["money"] = param.price;
    j["coinNum"] = param.coinNum;
    j["orderID"] = orderNumber;
    j["productName"] = TextOrNull(param.productName);
    j["productID"] = TextOrNull(param.productId);
    j["orderType"] = param.orderType;
    return Dump(j);
}

std::string SDKInterface::Pay(const ZebParams& param) {
    // Each call builds its own order number, which goes to the native side alone; the returned
    // summary does not hold it.
    CallActivity("Pay", {PayJson(param, OrderNumber(param))});
    return "money " + std::to_string(param.price) + " coinNum " + std::to_string(param.coinNum) + " productId " +
           Text(param.productId) + " productName " + Text(param.productName) + " orderType " +
           std::to_string(param.orderType);
}

std::string SDKInterface::RoleJson(const ZebExtraGameData& data) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["roleId"] = TextOrNull(data.roleID);
    j["roleName"] = TextOrNull(data.roleName);
    j["roleLevel"] = data.roleLevel;
    j["rolePower"] = TextOrNull(data.power);
    j["serverId"] = data.serverID;
    j["serverName"] = TextOrNull(data.serverName);
    j["serverSTime"] = TextOrNull(data.serverSTime);
    j["gold"] = data.moneyNum;
    j["vip"] = data.vip;
    j["factionName"] = TextOrNull(data.guild);
    // Read from the static member, not from data: a direct caller gets the time stored by the
    // latest role report.
    j["CreateRoleTime"] = TextOrNull(CreateRoleTime);
    j["center_server"] = ServerConfig::m_center_server;
    return Dump(j);
}

std::string SDKInterface::RoleReport(const char* method, const ZebExtraGameData& data) {
    // Must come before RoleJson, which reads the static member.
    CreateRoleTime = data.roleCTime;
    const std::string json = RoleJson(data);
    DB::Log(std::string("SDKInterface ") + method + " roleJson=" + json);
    CallActivity(method, {json});
    // The power comes last here but fourth in the JSON, and absent texts become empty fields
    // between the commas.
    return Text(data.roleID) + "," + Text(data.roleName) + "," + std::to_string(data.roleLevel) + "," +
           std::to_string(data.serverID) + "," + Text(data.serverName) + "," + Text(data.serverSTime) + "," +
           std::to_string(data.moneyNum) + "," + std::to_string(data.vip) + "," + Text(data.guild) + "," +
           Text(CreateRoleTime) + "," + ServerConfig::m_center_server + "," + Text(data.power);
}

std::string SDKInterface::CreateRole(const ZebExtraGameData& data) {
    DB::Log("SDKInterface CreateRole");
    return RoleReport("CreateRole", data);
}

std::string SDKInterface::UpdatePlayerInfo(const ZebExtraGameData& data) {
    return RoleReport("UpdatePlayerInfo", data);
}

std::string SDKInterface::UpdateLevel(const ZebExtraGameData& data) { return RoleReport("UpdateLevel", data); }

std::string SDKInterface::OpenWeb(const ZebWebParams& param) {
    return "caption " + Text(param.caption) + " url " + Text(param.url) + " width " + std::to_string(param.width) +
           " height " + std::to_string(param.height);
}

void SDKInterface::OnMessage(const std::optional<std::string>& msg) {
    if (!msg || msg->empty()) return;
    // Only the type: the information may carry login data.
    DB::Log("OnMessage==" + msg->substr(0, msg->find(';')));
    // The result is dropped, so a refused message raises no error here.
    SDKMessageHandle::HandleMessage(*msg);
}

bool SDKInterface::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    if (name != "OnMessage") return false;
    // An argument that is not text becomes none, which OnMessage ignores; the message still counts
    // as received.
    if (const std::string* text = std::get_if<std::string>(&arg))
        OnMessage(*text);
    else
        OnMessage(std::nullopt);
    return true;
}

void SDKInterface::Update() {
    if (!engine::Input::GetKeyDown(engine::Key::Escape) && !engine::Input::GetKeyDown(engine::Key::Home)) return;
    DB::Log("SDKInterface Update GetKeyDown Escape Home OnBackPressed");
    // The receiver hears of the key before the native Exit is called, and may be absent.
    if (ZebSDKCallback* receiver = ZebSDKCallback::getInstance()) receiver->OnBackPressed();
    // Without this catch a failing native call would leave Update and reach the engine.
    try {
        Exit();
    } catch (const std::exception& e) {
        DB::LogError(std::string("SDKInterface: the native Exit failed: ") + e.what());
    }
}
