/*
 * Answers requests from lower subsystems by forwarding them to the managers and platform classes
 * that hold the data. One SystemServices object implements eleven interfaces and has no data
 * members: a call looks up its target anew, so a manager may appear or go between calls, and
 * several methods fall back to a neutral result when it is absent. InstallAll passes that object,
 * along with the separate hosts and the error upload, to the static Install functions, and passes
 * null to take them out again. Install must therefore run before lower code asks for a service.
 */
#include "system/startup/SystemServices.h"

#include "system/ui/CUIAssetHost.h"
#include "system/ui/CUIEventHost.h"

#include "engine/Application.h"
#include "system/all/BindCustom.h"
#include "system/core/log/DB.h"
#include "system/core/report/ErrorUpload.h"
#include "system/launcher/hotfix/CHotfixManagerNew.h"
#include "system/launcher/screens/CLoginManager.h"
#include "system/lua/CLuaManager.h"
#include "system/net/CertHandler.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/PhoneInfo.h"
#include "system/platform/SDKPlatform.h"
#include "system/platform/ZebSDKInterface.h"
#include "system/startup/CMainwork.h"
#include "system/startup/StartupComponents.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/ui/input/COnClick.h"
#include "system/ui/text/DefaultEmojiProvider.h"
#include "system/world/AvatarPreviewHost.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CMovePath.h"
#include "system/world/CRayCastManager.h"
#include "system/world/CSceneManager.h"
#include "system/world/InputMotion.h"

std::string SystemServices::GetChannelID() { return ZebSDKInterface::Instance()->GetChannelID(); }
int32_t SystemServices::GetVersionCode() { return AndroidUtil::GetVersionCode(); }
std::string SystemServices::GetDeviceID() { return PhoneInfo::Instance()->GetDeviceID(); }
std::string SystemServices::GetModel() { return PhoneInfo::Instance()->GetModel(); }
std::string SystemServices::GetAvailMemory() { return PhoneInfo::Instance()->GetAvailMemory(); }
std::string SystemServices::GetOS() { return PhoneInfo::Instance()->GetOS(); }

// Returns 0 when there is no scene manager, which a caller can't tell from a real floor at height
// 0.
float SystemServices::GetFloorY(float x, float z) {
    CSceneManager* scene = CSceneManager::getInstance();
    return scene ? scene->getFloorY(x, z) : 0.0f;
}

void SystemServices::SkipICloud() {
    if (CSceneManager* scene = CSceneManager::getInstance()) scene->SkipICloud();
}

int64_t SystemServices::GetAvailableMemory() { return AndroidUtil::GetAvailableMemory(); }

script::BindList SystemServices::GetBindList() { return BindCustom::GetBindList(); }
bool SystemServices::IsCanHotfix() { return CHotfixManagerNew::isCanHotfix; }
void SystemServices::SetTransTxt(const std::string& text) { CLoginManager::getInstance()->SetTransTxt(text); }
void SystemServices::ShowAlertUIError(const std::string& text, const std::string& button) {
    CLoginManager::getInstance()->ShowAlertUIError(text, button, nullptr);
}

// The platform's enum value is the channel number, so renumbering that enum changes what the
// hotfix code receives.
int32_t SystemServices::GetChannelNumber() { return static_cast<int32_t>(SDKPlatform::CUR_PLATFORM); }

std::string SystemServices::GetNetworkType() { return PhoneInfo::Instance()->GetNetworkType(); }

// The headless client has no browser: the address is logged for the player.
void SystemServices::OpenURL(const std::string& address) { DB::Log("OpenURL: " + address); }

bool SystemServices::DeviceInputDown(int index) { return InputMotion::DeviceInputDown(index); }
bool SystemServices::DeviceInputUp(int index) { return InputMotion::DeviceInputUp(index); }
engine::Vector3 SystemServices::DeviceInputPosition() { return InputMotion::DeviceInputPosition(); }

namespace {
// Null when there is no own avatar or it has no motion. The raw pointer owns nothing; both callers
// use it at once and don't keep it.
CMoveMotion* MyselfMotion() {
    CAvatar* me = CAvatarManager::getInstance()->m_myselfAvatar.get();
    return me ? me->moveMotion.get() : nullptr;
}
}  // namespace

// Writes both outputs only when it returns true; on false they keep the caller's values. An avatar
// without a motion counts as stopped.
bool SystemServices::GetMyselfAvatar(engine::Vector3* position, bool* moveStopped) {
    CAvatar* me = CAvatarManager::getInstance()->m_myselfAvatar.get();
    if (!me || !me->m_transform) return false;
    *position = me->m_transform->GetPosition();
    *moveStopped = !me->moveMotion || me->moveMotion->m_isMoveStop;
    return true;
}

// Returns the id that CancelMyselfMoveComplete takes, or 0 when there is no motion and fn was
// dropped without being called. The callback is added to the motion the avatar has at this moment.
// The lambda discards the script value the callback list passes, and fn must not be empty, since
// calling an empty std::function throws.
uint64_t SystemServices::ChainMyselfMoveComplete(std::function<void()> fn) {
    CMoveMotion* motion = MyselfMotion();
    if (!motion) return 0;
    return motion->m_callBack.Add([fn = std::move(fn)](const script::Value&) { fn(); });
}

void SystemServices::CancelMyselfMoveComplete(uint64_t id) {
    if (CMoveMotion* motion = MyselfMotion()) motion->m_callBack.Remove(id);
}

// Without a path manager the answer is false, so the move counts as impossible.
bool SystemServices::IsCanMovePoint(engine::Vector3 start, engine::Vector3 end) {
    CMovePath* path = CMovePath::getInstance();
    return path && path->isCanMovePoint(start, end);
}

bool SystemServices::Raycast(const engine::Ray& ray, float maxDistance, int32_t mask, engine::RaycastHit* hit) {
    return CRayCastManager::Raycast(ray, maxDistance, mask, hit);
}

engine::SwitchableComponent* SystemServices::GetDriver() { return CMainwork::getInstance(); }

// Resumes start-up at the driver's hotfix check; without a driver the call does nothing.
void SystemServices::ContinueStartup() {
    if (CMainwork* driver = CMainwork::getInstance()) driver->CheckHotfix();
}

script::Value SystemServices::CallFunctionByName(const std::string& dottedName,
                                                 const std::vector<script::Value>& args) {
    CLuaManager* lua = CLuaManager::getInstance();
    // Without a Lua manager the caller gets a default Value and no error.
    if (!lua) return {};
    // The bridge passes exactly one argument (none when not given).
    return lua->callFunctionByName(dottedName, args.empty() ? script::Value() : args.front());
}

std::shared_ptr<engine::CertificateHook> SystemServices::NewCertificateHandler() {
    return std::make_shared<CertHandler>();
}

std::shared_ptr<toolkit::EmojiProvider> SystemServices::GetDefaultEmojiProvider() {
    return DefaultEmojiProvider::instance();
}

// Fits a plain callback to the signature TimeManager expects: the lambda ignores the Value it is
// handed, so an empty one is passed along.
void SystemServices::RunAfterFrame(std::function<void()> fn) {
    TimeManager::RunAfterFrame(
        1, [fn = std::move(fn)](const script::Value&) { fn(); }, script::Value());
}

// Every widget press tells the map that the touch landed on the UI.
void SystemServices::WidgetPressed(toolkit::UIWidget&, bool pressed) {
    if (COnClick* map = COnClick::getInstance()) map->SetClickUI(pressed);
}

namespace {
// Built on first use and kept until the program ends, so the pointers handed to Install stay valid
// however long the services are installed.
SystemServices& Services() {
    static SystemServices services;
    return services;
}
ErrorUpload& Upload() {
    static ErrorUpload upload;
    return upload;
}
// One list for installing and removing, so the two cannot drift apart.
void InstallAll(bool on) {
    // Each Install call below converts this pointer to its own base class. A null pointer converts
    // to null, so the same lines also clear the services.
    SystemServices* services = on ? &Services() : nullptr;
    DeviceServices::Install(services);
    UtilServices::Install(services);
    CLuaManagerServices::Install(services);
    HotfixServices::Install(services);
    WorldInputServices::Install(services);
    DriverHost::Install(services);
    SDKStartupServices::Install(services);
    ScriptQueryServices::Install(services);
    CertificateServices::Install(services);
    toolkit::LabelServices::Install(services);
    toolkit::WidgetPressServices::Install(services);
    // These four are served by other objects. The condition is tested first, so uninstalling
    // doesn't create a host that was never used.
    toolkit::UIEventHost::Install(on ? &CUIEventHost::Instance() : nullptr);
    AvatarPreviewServices::Install(on ? &AvatarPreviewHost::Instance() : nullptr);
    toolkit::UIAssetHost::Install(on ? &CUIAssetHost::Instance() : nullptr);
    LogUploadServices::Install(on ? &Upload() : nullptr);
}
}  // namespace

// Calling this again passes the same objects again. Registering the components has no counterpart
// in UninstallSystemServices, which clears the services and nothing else.
void InstallSystemServices() {
    InstallAll(true);
    RegisterStartupComponents();
}

void UninstallSystemServices() { InstallAll(false); }
