/*
 * Fills the function slots of StartupServices, PlatformServices and CLuaManagerServices with small
 * functions that look up their singleton when called, so the filling itself creates no manager.
 * The slots fall into two kinds: plain calls that fetch the instance each time, and tick makers
 * that fetch it once and hand the driver a function bound to it. A table of create and clear
 * pairs, keyed by class name, lets the restart path drop a manager and make it again.
 */
#include "system/all/StartupHooks.h"

#include "engine/GameObject.h"
#include "script/LuaHost.h"
#include "system/core/settings/PlatformServices.h"
#include "system/core/startup/StartupComponents.h"
#include "system/core/startup/StartupServices.h"
#include "system/effects/CBattleManager.h"
#include "system/effects/CEfxManager.h"
#include "system/effects/CGray.h"
#include "system/launcher/CCopyStreamingToLocal.h"
#include "system/launcher/CHotfixManagerNew.h"
#include "system/launcher/CLoadSlider.h"
#include "system/launcher/CLoginManager.h"
#include "system/launcher/CSubPackageManager.h"
#include "system/launcher/CUnzipStreamingAssets.h"
#include "system/lua/CLuaManager.h"
#include "system/lua/CLuaManagerServices.h"
#include "system/net/CByteBufferPool.h"
#include "system/net/CNetMonitor.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/NotificationManager.h"
#include "system/platform/PhoneInfo.h"
#include "system/platform/SDKInterface.h"
#include "system/platform/WindowsRatio.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/platform/ZebSDKInterface.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CMovePath.h"
#include "system/world/CPlayerStep.h"
#include "system/world/CRayCastManager.h"
#include "system/world/CSceneManager.h"
#include "system/world/CSoundsManager.h"
#include "system/world/CamCtrl.h"

namespace {

using Tick = StartupServices::Tick;

// A tick bound to the instance taken now: the driver keeps that one.
template <typename T, typename Get>
Tick KeepComponent(Get get) {
    // The getter runs once, when the driver asks for its tick, and the returned function holds its
    // own copy of the reference. Clearing the manager's slot later does not redirect the tick to a
    // new instance; the driver has to ask for a new tick. The test inside covers a getter that
    // gave null.
    engine::Ref<T> kept(get());
    return [kept] {
        if (kept) kept->onUpdate();
    };
}

// Builds the create and clear pair for a manager held by engine::Ref. The slot is captured by
// reference, so it must outlive the table, as the static g_instance members passed here do, and
// clear resets whatever the slot holds at that moment.
template <typename T>
StartupServices::Manager Component(engine::Ref<T>& slot, T* (*get)()) {
    return {[get] { get(); }, [&slot] { slot.reset(); }};
}

// The same pair for a manager held by shared_ptr. Clearing drops only the slot's share: an object
// that a tick still holds lives until that tick is gone.
template <typename T>
StartupServices::Manager Plain(std::shared_ptr<T>& slot, T* (*get)()) {
    return {[get] { get(); }, [&slot] { slot.reset(); }};
}

void FillCore(StartupServices& s) {
    s.initBufferPool = [] { CByteBufferPool::getInstance()->initPool(); };
    // Reads g_instance directly instead of calling getInstance, which the manager table uses for
    // creation, so a release with no monitor present does nothing.
    s.releaseNetMonitor = [] {
        if (CNetMonitor::g_instance && CNetMonitor::g_instance->GetGameObject()) CNetMonitor::g_instance->Release();
    };
    // This getInstance returns a holder, not a raw pointer, so the lambda unwraps it into the
    // pointer the helper expects.
    s.netMonitorTick = [] { return KeepComponent<CNetMonitor>([] { return CNetMonitor::getInstance().get(); }); };

    s.initLua = [](const std::string& name) {
        if (CLuaManager* lua = CLuaManager::getInstance()) lua->initLua(name);
    };
    s.luaTick = [] { return KeepComponent<CLuaManager>(&CLuaManager::getInstance); };
    // The host is found by its object name, and nothing happens when there is none. It is
    // destroyed at once, not at the end of the frame, so it is gone when this call returns.
    s.destroyScriptHost = [] {
        if (auto host = engine::GameObject::Find(script::LuaHost::kObjectName)) engine::GameObject::DestroyImmediate(host);
    };

    // This manager is held by shared_ptr, so the engine::Ref helper does not fit. getInstance is
    // called first for its effect on g_instance; copying the slot before that could bind the tick
    // to nothing. The copy keeps the object alive even after the table's clear has run.
    s.avatarManagerTick = [] {
        CAvatarManager::getInstance();
        std::shared_ptr<CAvatarManager> kept = CAvatarManager::g_instance;
        return Tick([kept] { kept->onUpdate(); });
    };
    s.playerStepTick = [] { return KeepComponent<CPlayerStep>(&CPlayerStep::getInstance); };
    s.sceneManagerTick = [] { return KeepComponent<CSceneManager>(&CSceneManager::getInstance); };
    s.sceneLoaded = [] {
        if (CSceneManager* scene = CSceneManager::getInstance()) scene->onSceInitialized();
    };
}

void FillPlatform(StartupServices& s) {
    // Static functions go into their slots directly, while calls on an instance need a lambda that
    // looks the instance up each time.
    s.getShieldPush = &SDKInterface::GetShieldPush;
    s.ensureSdkCallback = [] { ZebSDKCallback::getInstance(); };
    s.initSdk = [] { ZebSDKInterface::Instance()->Init(); };
    s.sdkInitialised = [] { return ZebSDKInterface::Instance()->IsInitialised(); };
    s.backPressed = [] {
        if (ZebSDKCallback* cb = ZebSDKCallback::getInstance()) cb->OnBackPressed();
    };
    s.phoneGrade = &AndroidUtil::GetPhoneGrade;
    s.setResolution = &AndroidUtil::SetResolution;
    s.isWantsToQuit = &WindowsRatio::IsWantsToQuit;
    s.clearNotifications = [] { NotificationManager::Instance()->ClearAll(); };

    // These slots belong to core's settings, not to start-up, and ask the device and the SDK again
    // on each call; nothing is cached here.
    PlatformServices::SetChannelID([] { return ZebSDKInterface::Instance()->GetChannelID(); });
    PlatformServices::SetVersionCode(&AndroidUtil::GetVersionCode);
    PlatformServices::SetDeviceID([] { return PhoneInfo::Instance()->GetDeviceID(); });
    PlatformServices::SetModel([] { return PhoneInfo::Instance()->GetModel(); });
    PlatformServices::SetAvailMemory([] { return PhoneInfo::Instance()->GetAvailMemory(); });
    PlatformServices::SetOS([] { return PhoneInfo::Instance()->GetOS(); });
}

void FillLauncher(StartupServices& s) {
    // When the copier is missing, the completion callback is run at once with the caller's own
    // parameter, so the start-up step that waits for it still goes on. The unzip check below does
    // the same.
    s.startCopy = [](const EVENT_ELEMENT& done, const script::Value& param) {
        if (CCopyStreamingToLocal* c = CCopyStreamingToLocal::GetInstance()) c->StartCopy(done, param);
        else done(param);
    };
    s.checkUnzip = [](const EVENT_ELEMENT& done, const script::Value& param) {
        if (CUnzipStreamingAssets* u = CUnzipStreamingAssets::GetInstance()) u->CheckUnzip(done, param);
        else done(param);
    };
    s.beginHotfix = [](const EVENT_ELEMENT_HOTFIX_PROGRESS& progress, const EVENT_ELEMENT_HOTFIX_ERROR& error) {
        // Without a hotfix manager the progress callback is called once and the error callback not
        // at all, so the caller still hears back.
        if (CHotfixManagerNew* h = CHotfixManagerNew::getInstance()) h->BeginHotfix(progress, error);
        else progress(1, 0, 1, 1);
    };
    s.loadSliderExists = [] { return CLoadSlider::Instance()->Exists(); };
    s.createLoadSlider = [](const std::string& name) { return CLoadSlider::Instance()->CreateLoadSliderUI(name); };
    s.loadSliderLoopTexture = [] { CLoadSlider::Instance()->SetLoopPlayTexture(); };
    s.loadSliderTips = [](const std::string& text) { CLoadSlider::Instance()->SetTextTips(text); };
    s.loadSliderProgress = [](float v) {
        // The progress part can be null, and an update arriving then is dropped.
        if (CLoadSlider::Instance()->m_uiLoadProgress) CLoadSlider::Instance()->m_uiLoadProgress->updateProgress(v);
    };
    s.closeLoadSlider = [] { CLoadSlider::Instance()->CloseLoadSliderUI(); };

    CLuaManagerServices& lua = CLuaManagerServices::Get();
    // Reads the static flag on every call, so a change made after installation is seen.
    lua.isCanHotfix = [] { return CHotfixManagerNew::isCanHotfix; };
    lua.setTransTxt = [](const std::string& text) { CLoginManager::getInstance()->SetTransTxt(text); };
    lua.showAlertUIError = [](const std::string& text, const std::string& button) {
        CLoginManager::getInstance()->ShowAlertUIError(text, button, nullptr);
    };
}

// The order of the lines has no effect, since each entry stands under its own key. The entries
// written out by hand are those the two helpers do not fit: CNetMonitor's getInstance returns a
// holder, and the last two are cleared through their own ClearInstance. A new manager that must
// not survive a restart needs an entry here.
void FillManagers(StartupServices& s) {
    auto& m = s.managers;
    m["CNetMonitor"] = {[] { CNetMonitor::getInstance(); }, [] { CNetMonitor::g_instance.reset(); }};
    m["CLuaManager"] = Component(CLuaManager::g_instance, &CLuaManager::getInstance);
    m["CAvatarManager"] = Plain(CAvatarManager::g_instance, &CAvatarManager::getInstance);
    m["CPlayerStep"] = Component(CPlayerStep::g_instance, &CPlayerStep::getInstance);
    m["CBattleManager"] = Component(CBattleManager::g_instance, &CBattleManager::getInstance);
    m["CSoundsManager"] = Component(CSoundsManager::g_instance, &CSoundsManager::getInstance);
    m["CRayCastManager"] = Component(CRayCastManager::g_instance, &CRayCastManager::getInstance);
    m["CSceneManager"] = Component(CSceneManager::g_instance, &CSceneManager::getInstance);
    m["CMovePath"] = Component(CMovePath::g_instance, &CMovePath::getInstance);
    m["CamCtrl"] = Plain(CamCtrl::g_instance, &CamCtrl::getInstance);
    m["CEfxManager"] = Plain(CEfxManager::g_instance, &CEfxManager::getInstance);
    m["CGray"] = Plain(CGray::g_instance, &CGray::getInstance);
    m["CSubPackageManager"] = Plain(CSubPackageManager::g_instance, &CSubPackageManager::getInstance);
    m["ZebSDKCallback"] = {[] { ZebSDKCallback::getInstance(); }, [] { ZebSDKCallback::ClearInstance(); }};
    m["CByteBufferPool"] = {[] { CByteBufferPool::getInstance(); }, [] { CByteBufferPool::ClearInstance(); }};
}

}  // namespace

// The four fillers write separate slots, so their order among themselves is free. All of them must
// have run before the start-up code calls through a slot.
void InstallStartupHooks() {
    RegisterStartupComponents();
    StartupServices& s = StartupServices::Get();
    FillCore(s);
    FillPlatform(s);
    FillLauncher(s);
    FillManagers(s);
}
