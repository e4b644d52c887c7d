/*
 * Turns SDK events into calls of the script functions under sdk_callback. Events arrive either as
 * direct method calls or by name through ReceiveMessage, which unpacks the argument and runs the
 * same methods, so checks and logging are shared. OnInitSuc is the exception: it reports a point
 * and continues start-up without calling a script. The receiver is a component on the main camera,
 * cached in g_instance and looked up again once its object is gone.
 */
#include "system/platform/ZebSDKCallback.h"

#include <charconv>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "system/core/log/DB.h"
#include "system/core/report/CSendPoint.h"
#include "system/lua/CLuaManager.h"
#include "system/platform/SDKStartupServices.h"

engine::Ref<ZebSDKCallback> ZebSDKCallback::g_instance;

namespace {

// Without a Lua manager the event is dropped, not kept for later.
void CallLua(const char* function, const script::ValueList& args = {}) {
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->callFunction(function, args);
}

// An argument of another type counts as no text, which OnLoginSuc refuses and OnPaySuc passes on.
std::optional<std::string> TextOf(const engine::MessageArg& arg) {
    if (const std::string* s = std::get_if<std::string>(&arg)) return *s;
    return std::nullopt;
}

// A level passed by name: a number, or its decimal text (0 otherwise).
int32_t LevelOf(const engine::MessageArg& arg) {
    if (const int* i = std::get_if<int>(&arg)) return *i;
    if (const std::string* s = std::get_if<std::string>(&arg)) {
        int32_t v = 0;
        // from_chars reads the leading digits and leaves v untouched on failure: "85%" gives 85,
        // while "abc" or a number beyond int32_t gives 0.
        std::from_chars(s->data(), s->data() + s->size(), v);
        return v;
    }
    return 0;
}

}  // namespace

ZebSDKCallback* ZebSDKCallback::getInstance() {
    // The cached component counts only while it still has its game object; otherwise the camera is
    // searched afresh.
    if (g_instance && g_instance->GetGameObject()) return g_instance.get();
    engine::Ref<engine::GameObject> host = engine::GameObject::Find("Main Camera");
    if (!host) return nullptr;
    g_instance = host->GetComponent<ZebSDKCallback>();
    // An existing component is taken first, so the camera does not gain a second receiver.
    if (!g_instance) g_instance = host->AddComponent<ZebSDKCallback>();
    return g_instance.get();
}

// Lets go of the cached reference only; the next getInstance can find the same component on the
// camera again.
void ZebSDKCallback::ClearInstance() { g_instance.reset(); }

void ZebSDKCallback::OnInitSuc() {
    DB::LogWarning("ZebSDKCallback.OnInitSuc() -------- ");
    CSendPoint::SendPointData(CSendPoint::INIT_SDK_SUCC);
    if (SDKStartupServices* startup = SDKStartupServices::Find()) startup->ContinueStartup();
}

void ZebSDKCallback::OnLoginSuc(const std::optional<std::string>& jsonData) {
    // A login without data ends here, so the scripts hear nothing of it.
    if (!jsonData || jsonData->empty()) {
        DB::LogWarning("ZebSDKCallback.OnLoginSuc() error -------- token=");
        return;
    }
    DB::Log("tam=loginSuc==");
    CallLua("sdk_callback.OnLoginSuc", {script::Value(*jsonData)});
    // Comes second, so the scripts have been given the login data by the time this call runs.
    CallLua("sdk_callback.OnUseZebParams");
}

void ZebSDKCallback::OnLogout() {
    DB::LogWarning("ZebSDKCallback.OnLogout() -------- ");
    CallLua("sdk_callback.OnLogout");
}

void ZebSDKCallback::OnPaySuc(const std::optional<std::string>& jsonData) {
    // The pay result may carry order and account data: it goes to the
    // scripts only.
    DB::LogWarning("ZebSDKCallback.OnPaySuc() -------- ");
    // A missing result is still reported, as a default script value, unlike a missing login text.
    CallLua("sdk_callback.OnPaySuc", {jsonData ? script::Value(*jsonData) : script::Value()});
}

void ZebSDKCallback::OnBackPressed() {
    DB::LogWarning("ZebSDKCallback.OnBackPressed() -------- ");
    CallLua("sdk_callback.OnBackPressed");
}

void ZebSDKCallback::OnBatteryChanged(int32_t level) {
    DB::LogWarning("ZebSDKCallback.OnBatteryChanged() -------- level" + std::to_string(level));
    CallLua("sdk_callback.OnBatteryChanged", {script::Value(level)});
}

void ZebSDKCallback::OnWifiSignalChanged(int32_t level) {
    DB::LogWarning("ZebSDKCallback.OnWifiSignalChanged() -------- level" + std::to_string(level));
    CallLua("sdk_callback.OnWifiSignalChanged", {script::Value(level)});
}

void ZebSDKCallback::OnMobileSignalChanged(int32_t level) {
    // Levels are passed on only while the carrier network is in use; on Wi-Fi or offline they are
    // dropped before the log line.
    if (engine::Application::GetInternetReachability() != engine::NetworkReachability::ReachableViaCarrierDataNetwork)
        return;
    DB::LogWarning("ZebSDKCallback.OnMobileSignalChanged() -------- level" + std::to_string(level));
    CallLua("sdk_callback.OnMobileSignalChanged", {script::Value(level)});
}

// Names must match exactly. True means the name was known, even if the method then dropped the
// event; an unknown name, OnInitSuc included, gives false.
bool ZebSDKCallback::ReceiveMessage(std::string_view name, const engine::MessageArg& arg) {
    // OnInitSuc is SDKPlatform::Init's alone: start-up must not run twice.
    if (name == "OnLoginSuc")
        OnLoginSuc(TextOf(arg));
    else if (name == "OnLogout")
        OnLogout();
    else if (name == "OnPaySuc")
        OnPaySuc(TextOf(arg));
    else if (name == "OnBackPressed")
        OnBackPressed();
    else if (name == "OnBatteryChanged")
        OnBatteryChanged(LevelOf(arg));
    else if (name == "OnWifiSignalChanged")
        OnWifiSignalChanged(LevelOf(arg));
    else if (name == "OnMobileSignalChanged")
        OnMobileSignalChanged(LevelOf(arg));
    else
        return false;
    return true;
}
