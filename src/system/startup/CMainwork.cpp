/*
 * Drives start-up from the first frame until the scripts run, as a chain in which each step calls
 * the next or hands a service a callback that does. The branches for editor, test and release
 * builds meet again in InitGame, which makes the managers and starts Lua. The version numbers in
 * the settings store decide whether old content is thrown away, and GlobalPath::isReLogin shortens
 * the chain. A driver made by getInstance is only a task host and skips both the chain and the
 * application hooks.
 */
#include "system/startup/CMainwork.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "system/assets/CLoaderManager.h"
#include "system/core/log/DB.h"
#include "system/core/log/StartupBacklog.h"
#include "system/core/report/CSendPoint.h"
#include "system/core/scene/CCamera.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/WritableFolder.h"
#include "system/core/util/Util.h"
#include "system/core/util/UtilObject.h"
#include "system/effects/CBattleManager.h"
#include "system/launcher/hotfix/CHotfixManagerNew.h"
#include "system/launcher/hotfix/HotfixStage.h"
#include "system/launcher/screens/CLoadSlider.h"
#include "system/launcher/screens/UILoadProgress.h"
#include "system/launcher/unpack/CCopyStreamingToLocal.h"
#include "system/launcher/unpack/CUnzipStreamingAssets.h"
#include "system/lua/CLuaManager.h"
#include "system/net/CByteBufferPool.h"
#include "system/net/CNetMonitor.h"
#include "host/NativeBridge.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/SDKInterface.h"
#include "system/platform/SDKPlatform.h"
#include "system/platform/WindowsRatio.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/platform/ZebSDKInterface.h"
#include "system/startup/CLogin.h"
#include "system/startup/CUpdatework.h"
#include "system/ui/CMonUIManager.h"
#include "system/world/CAvatarManager.h"
#include "system/world/CPlayerStep.h"
#include "system/world/CRayCastManager.h"
#include "system/world/CSceneManager.h"
#include "system/world/CSoundsManager.h"

namespace fs = std::filesystem;

engine::Ref<CMainwork> CMainwork::m_instance;
// Raised only around AddComponent in getInstance, so that an Awake running inside that call can
// tell a task host from the scene's own driver.
bool CMainwork::s_creatingHost = false;
// Zero in both fields means that no size has been worked out yet. Being static, the size outlives
// the component and is reused after a restart.
int32_t CMainwork::scaleWidth = 0;
int32_t CMainwork::scaleHeight = 0;

namespace {

// Shortest text that reads back as the same float ("0.225", "1024").
std::string FloatText(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

engine::GameObject* MainCameraObject() { return CCamera::GetMainCameraObject(); }

void KeepAcrossLoads(engine::GameObject* go) {
    if (go) engine::GameObject::DontDestroyOnLoad(go);
}

engine::GameObject* ObjectOf(const engine::Ref<engine::Camera>& cam) { return cam ? cam->GetGameObject() : nullptr; }

void CreateFolder(const std::string& path) {
    // With the error_code overload a folder that already exists is no error, and a real failure is
    // logged instead of thrown, so start-up goes on.
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) DB::LogError("CMainwork: cannot create " + path + ": " + ec.message());
}

// Deletion failures are logged; start-up goes on.
void DeleteFolder(const std::string& path, bool withSelf) {
    try {
        Util::DeleteDirectory(path, withSelf);
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
    }
}

// An inclusive range test, so the release types must stay between AND and WIN. A type outside the
// range goes from the settings directly to InitGame, without SDK, version check or hot update.
bool ReleaseBuildType(int32_t t) { return t >= GlobalPath::AND && t <= GlobalPath::WIN; }

}  // namespace

void CMainwork::ResetForTests() {
    m_instance.reset();
    s_creatingHost = false;
    scaleWidth = 0;
    scaleHeight = 0;
}

CMainwork* CMainwork::getInstance() {
    // An instance whose game object is gone counts as missing, and a new host is made. Without a
    // main camera there is nothing to attach it to and the caller gets null.
    if (m_instance && m_instance->GetGameObject()) return m_instance.get();
    engine::GameObject* host = MainCameraObject();
    if (!host) {
        return nullptr;
    }
    // Must be set before AddComponent, since Awake may run inside that call, before m_hostOnly can
    // be written on the new component.
    s_creatingHost = true;
    engine::Ref<CMainwork> made = host->AddComponent<CMainwork>();
    s_creatingHost = false;
    // Also when the object is inactive and the component wakes later.
    if (made) made->m_hostOnly = true;
    m_instance = made;
    return m_instance.get();
}

// ---- 1. wake ----

void CMainwork::Awake() {
    // A host only records itself. The log, screen and pool set-up below belongs to the scene's own
    // driver and is not repeated.
    if (s_creatingHost || m_hostOnly) {
        m_hostOnly = true;
        m_instance = this;
        return;
    }
    StartupBacklog::Begin();  // an embedding host's start-up lines reach the log file too
    DB::Log("CMainwork.Awake");
    m_instance = this;
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    engine::Application::SetRunInBackground(true);
    engine::Application::SetTargetFrameRate(GlobalPath::frameLimit);
    CByteBufferPool::getInstance()->initPool();
    // The loading bar and the scripts schedule through it; nothing else makes it.
    TimeManager::EnsureInstance();
}

// ---- 2. start ----

void CMainwork::Start() {
    if (m_hostOnly) return;
    DB::Log("CMainwork.Start");
    // Before anything writes there: a new or empty folder becomes the client's.
    WritableFolder::Claim(GlobalPath::PATH_PERSISIONTENTDATA());
    DB::getInstance();
    // These objects must outlive later scene loads. CLogin::Restart therefore has to destroy such
    // objects itself before it loads "Main" again.
    if (CCamera* holder = CCamera::getInstance()) {
        KeepAcrossLoads(ObjectOf(holder->mainCamera));
        KeepAcrossLoads(ObjectOf(holder->headCamera));
        KeepAcrossLoads(holder->uiRoot.get());
        KeepAcrossLoads(holder->mLight.get());
    }
    engine::Ref<CMainwork> self(this);
    // The settings may be ready at once or later; either way LoadFileFinish continues the chain,
    // provided the captured reference still holds the driver.
    GameData::getInstance()->Init([self] {
        if (self) self->LoadFileFinish();
    });
}

// ---- 3. settings read ----

void CMainwork::LoadFileFinish() {
    DB::Log("CMainwork.LoadFileFinish");
    CSendPoint::SendPointData(CSendPoint::START_GAME);
    if (!fs::exists(GlobalPath::PATH_LUA())) CreateFolder(GlobalPath::PATH_LUA());
    if (!fs::exists(GlobalPath::PATH_ASSETBUNDLE())) CreateFolder(GlobalPath::PATH_ASSETBUNDLE());
    GameData* data = GameData::getInstance();
    // The log switches come from the settings store, so they can be set only after its Init has
    // reported.
    DB::IsActive = UtilObject::ToBool(data->GetLocalValue(GameData::key_debug_log_local));
    DB::IsActiveHttp = UtilObject::ToBool(data->GetLocalValue(GameData::key_debug_log_https));
    GlobalPath::ApplyArchiveLimits();
    if (!DB::IsActive)
        engine::Log::Warning(
            "script and system log lines (DB.Log, DB.LogWarning, DB.LogError) are off: the setting "
            "\"debug_log_local\" is not true; errors and script errors are still logged");

    // Three ways on: the editor and non-release types go directly to InitGame, an external test
    // skips the SDK but keeps the version check and hot update, and the remaining builds
    // initialise the SDK first.
    if (engine::Application::IsEditor() || !ReleaseBuildType(GlobalPath::package_type())) {
        InitGame();
    } else if (GlobalPath::external_test()) {
        CheckHotfix();
    } else {
        InitSDK();
    }
}

// ---- 4. SDK ----

void CMainwork::InitSDK() {
    DB::Log("CMainwork.InitSDK");
    try {
        GlobalPath::isOpenPush = SDKInterface::GetShieldPush();
        ZebSDKCallback::getInstance();
        // A re-login goes directly to InitGame, skipping the version check, unpacking and hot
        // update. This return also skips the INIT_SDK point at the end.
        if (GlobalPath::isReLogin) {
            InitGame();
            return;
        }
        if (SDKPlatform::isInit) {
            // A second initialisation in this process never reports: go on as
            // the first report did, so a restart cannot hang here.
            DB::Log("CMainwork.InitSDK: the SDK was initialised earlier in this process");
            CheckHotfix();
        } else {
            // The counter shows whether the report came inside Init. With 0 before and 1 after,
            // CheckHotfix has already run and the chain went on; with 0 and 0 start-up is still
            // waiting, and the log says so.
            const int before = m_checkHotfixCalls;
            ZebSDKInterface::Instance()->Init();  // on its first call the success report runs the chain inside
            if (m_checkHotfixCalls == before) NameTheSdkWait();
        }
    } catch (const host::NativeCallError& e) {
        // A failed call of the native SDK: start-up stops here.
        engine::Log::Error(std::string("CMainwork.InitSDK: the native SDK failed, start-up stops here: ") + e.what());
        return;
    }
    // Sent once the calls above return, even if the SDK's success report is still to come. It is
    // not sent after a native failure.
    CSendPoint::SendPointData(CSendPoint::INIT_SDK);
}

// ---- 5. version check and first-run unpacking ----

// Start-up stops here until the SDK reports; say once what it waits for,
// as an error when what it needs is missing.
void CMainwork::NameTheSdkWait() {
    // An error is logged only if the SDK counts as initialised while its configuration is null or
    // empty. Otherwise waiting is normal and gets a plain log line.
    if (SDKPlatform::isInit && (!SDKInterface::sdkConfig || SDKInterface::sdkConfig->empty())) {
        engine::Log::Error(
            "start-up waits in CMainwork.InitSDK for the SDK's success report, which never comes: "
            "the SDK configuration is missing (" +
            engine::Application::GetStreamingAssetsPath() +
            "/txt/sdkConfig.txt, or the resource txt/sdkConfig); add it, or use a package type "
            "other than 4-7 to start without the SDK");
    } else {
        DB::Log("start-up waits in CMainwork.InitSDK for the SDK's success report (ZebSDKCallback.OnInitSuc)");
    }
}

void CMainwork::CheckHotfix() {
    ++m_checkHotfixCalls;
    DB::Log("CMainwork.CheckHotfix");
    GameData* data = GameData::getInstance();
    // A missing code counts as empty text: no local code against a shipped "12" is a difference,
    // while two missing codes are equal and delete nothing.
    const std::string localCode = data->GetLocalValue(GameData::key_bundleVersionCode).value_or("");
    const std::string shippedCode = data->GetSourceValue(GameData::key_bundleVersionCode).value_or("");
    DB::Log("local bundleVersionCode : " + localCode + ", streaming bundleVersionCode : " + shippedCode);
    // Only a folder the client made is emptied; the settings follow the new
    // build either way.
    const std::string root = GlobalPath::PATH_PERSISIONTENTDATA();
    // Asked once, before the folder may be emptied, so both version checks below act on the same
    // answer.
    const bool ours = WritableFolder::IsOurs(root);
    // Remembers a refusal by the first check, so that a start in which both versions differ
    // reports it once and not twice.
    bool refused = false;
    if (localCode != shippedCode) {
        if (ours) {
            // Only the contents go, and the folder is marked again right afterwards, so that it
            // still counts as the client's own at the next start.
            DeleteFolder(root, false);
            WritableFolder::Mark(root);
            DB::Log("Delete " + root);
        } else {
            WritableFolder::Refuse(root, "the new bundleVersionCode " + shippedCode);
            refused = true;
        }
        data->ReplaceSourceToLocal();
    }

    // Read leniently: a copy without an integral "bigVersion" counts as 0
    // (logged) instead of stopping start-up.
    const int32_t localBig = UtilObject::ToInt32(data->GetLocalValue(GameData::key_bigVersion));
    const int32_t shippedBig = UtilObject::ToInt32(data->GetSourceValue(GameData::key_bigVersion));
    // Any difference counts, not just a higher number: local 3 against shipped 2 also discards the
    // downloaded scripts and assets. Unlike the first check, this one leaves the rest of the
    // folder alone.
    if (localBig != shippedBig) {
        if (ours) {
            if (fs::exists(GlobalPath::targetLuaPath())) DeleteFolder(GlobalPath::targetLuaPath(), true);
            if (fs::exists(GlobalPath::targetAssetPath())) DeleteFolder(GlobalPath::targetAssetPath(), true);
            HotfixStage::Discard();  // staged for the content being replaced
        } else if (!refused) {
            WritableFolder::Refuse(root, "the new bigVersion " + std::to_string(shippedBig));
        }
        data->ReplaceSourceToLocal();
    }
    DB::Log("local big version: " + std::to_string(localBig) +
            ", streaming big version: " + std::to_string(shippedBig));

    using engine::RuntimePlatform;
    const RuntimePlatform platform = engine::Application::GetPlatform();
    const int32_t type = GlobalPath::package_type();
    engine::Ref<CMainwork> self(this);
    EVENT_ELEMENT done = [self](const script::Value& param) {
        if (self) self->CopyFinish(param);
    };
    // Android copies its shipped files, an iPhone does so only for type IOS_P, and Windows unzips
    // only for type WIN. Other combinations go on to CopyFinish at once, while the two services
    // continue through the done callback.
    if (engine::Application::IsEditor()) {
        CopyFinish({});
    } else if (platform == RuntimePlatform::Android ||
               (platform == RuntimePlatform::IPhonePlayer && type == GlobalPath::IOS_P)) {
        CCopyStreamingToLocal::GetInstance()->StartCopy(done, {});
    } else if (platform == RuntimePlatform::WindowsPlayer && type == GlobalPath::WIN) {
        CUnzipStreamingAssets::GetInstance()->CheckUnzip(done, {});
    } else {
        CopyFinish({});
    }
}

// ---- 6. hot update ----

void CMainwork::CopyFinish(const script::Value& param) {
    (void)param;
    DB::Log("CMainwork.CopyFinish");
    if (!GlobalPath::hotfix_flag()) {
        InitGame();
        return;
    }
    // The hot update ends through one of these two callbacks: a progress of 1 or more, or an
    // error. Both lead to InitGame.
    engine::Ref<CMainwork> self(this);
    EVENT_ELEMENT_HOTFIX_PROGRESS progress = [self](float p, float speed, int64_t has, int64_t total) {
        if (self) self->HotfixProgress(p, speed, has, total);
    };
    EVENT_ELEMENT_HOTFIX_ERROR error = [self](::HotfixError e) {
        if (self) self->HotfixError(e);
    };
    CHotfixManagerNew::getInstance()->BeginHotfix(progress, error);
}

// ---- 7. hot-update reports ----

void CMainwork::HotfixProgress(float progress, float speed, int64_t hasCount, int64_t totalCount) {
    std::shared_ptr<CLoadSlider> slider = CLoadSlider::Instance();
    const bool exists = slider->Exists();
    // A progress of 1 or more is the signal that the update is over, not a value to show. It
    // starts the game, so the service must send it once only.
    if (progress >= 1) {
        if (exists) slider->CloseLoadSliderUI();
        InitGame();
        return;
    }
    // The bar is made by the first report below 1 and reused by later ones; an update that reports
    // 1 straight away never shows it.
    if (!exists) {
        slider->CreateLoadSliderUI("ui_loadSlider");
        slider->SetLoopPlayTexture();
    }
    std::string tip = "资源热更中";
    float shown = progress;
    // The bar shows the mean of the finished share and the reported progress: 3 of 4 with progress
    // 0.25 gives (0.75 + 0.25) * 0.5 = 0.5. With a total of 0 the progress is shown alone, which
    // also avoids dividing by zero.
    if (totalCount > 0) {
        tip += " (" + std::to_string(hasCount) + "/" + std::to_string(totalCount) + ")";
        shown = (static_cast<float>(hasCount) / static_cast<float>(totalCount) + progress) * 0.5f;
    }
    DB::Log("HotfixProgress progress: " + FloatText(shown) + ", speed: " + FloatText(speed) +
            ", hasCount: " + std::to_string(hasCount) + ", totalCount: " + std::to_string(totalCount));
    if (slider->m_uiLoadProgress) slider->m_uiLoadProgress->updateProgress(shown);
    slider->SetTextTips(tip);
}

// The leading :: is needed: inside the class the plain name HotfixError means this method and
// hides the type.
void CMainwork::HotfixError(::HotfixError error) {
    std::shared_ptr<CLoadSlider> slider = CLoadSlider::Instance();
    if (slider->Exists()) slider->CloseLoadSliderUI();
    DB::LogError(std::string("热更错误：") + HotfixErrorName(error));
    InitGame();  // a failed hot update never stops start-up
}

// ---- 8. game initialisation ----

void CMainwork::InitGame() {
    DB::Log("CMainwork.InitGame");
    // The settings are final here (a new build's replaced the local copy):
    // shipped edits the local copy overrides are said, not silently dropped.
    GameData::getInstance()->ReportShippedDifferences();
    // The scripts start on one whole version: a hot update killed in its
    // switch is finished first.
    HotfixStage::Recover();
    // The results are ignored because the calls serve to create the managers. They come before
    // initLua so that the scripts of "main" start with them in place.
    CNetMonitor::getInstance();
    CAvatarManager::getInstance();
    CPlayerStep::getInstance();
    CLoaderManager::GetInstance();
    CBattleManager::getInstance();
    CMonUIManager::getInstance();
    CSoundsManager::getInstance();
    CRayCastManager::getInstance();
    if (CLuaManager* lua = CLuaManager::getInstance()) lua->initLua("main");
    // Added after the managers, which its Start then collects for ticking every frame.
    if (engine::GameObject* host = MainCameraObject()) host->AddComponent<CUpdatework>();
    // Lowered at the end, so a later start takes the full path again unless the flag is raised
    // anew.
    GlobalPath::isReLogin = false;
    GlobalPath::isInitedGame = true;
    CSendPoint::SendPointData(CSendPoint::LUA_SUCC);
}

// ---- application hooks ----

void CMainwork::OnApplicationPause(bool paused) {
    if (m_hostOnly) return;
    GlobalPath::isBackground = paused;
    if (!paused) SetDesignContentScale();
}

void CMainwork::OnApplicationQuit() {
    if (m_hostOnly) return;
    if (WindowsRatio::IsWantsToQuit()) return;
    CLogin::ReleaseNetMonitor();
}

void CMainwork::OnSceneLoaded(int level) {
    (void)level;
    if (m_hostOnly) return;
    if (CSceneManager* scene = CSceneManager::getInstance()) scene->onSceInitialized();
}

// ---- Android design resolution ----

void CMainwork::SetDesignContentScale() {
    if (engine::Application::GetPlatform() != engine::RuntimePlatform::Android) return;
    const AndroidUtil::PhoneGrade grade = AndroidUtil::GetPhoneGrade();
    // The three design sizes are all 16:9; a grade other than Top or Center keeps 1280 x 720.
    int32_t designW = 1280, designH = 720;
    if (grade == AndroidUtil::PhoneGrade::Top)
        designW = 1600, designH = 900;
    else if (grade == AndroidUtil::PhoneGrade::Center)
        designW = 1440, designH = 810;

    // The size is worked out once and kept; later calls only change the width by one, below.
    if (scaleWidth == 0 && scaleHeight == 0) {
        const engine::Resolution r = engine::Screen::GetCurrentResolution();
        if (r.width > 0 && r.height > 0) {
            const float screenW = static_cast<float>(r.width);
            const float a = screenW / static_cast<float>(r.height);
            const float d = static_cast<float>(designW) / static_cast<float>(designH);
            int32_t w = designW, h = designH;
            // The design grows along one side to match the screen's shape. A 2560 x 1080 screen
            // has a ratio of about 2.37 against 1.78, so 1280 x 720 becomes 1706 x 720. A narrower
            // screen keeps the width and gets more height; an equal ratio changes nothing.
            if (d < a)
                w = static_cast<int32_t>(std::floor(a * static_cast<float>(designH)));
            else if (d > a)
                h = static_cast<int32_t>(std::floor(static_cast<float>(designW) / a));
            // A size wider than the screen is not kept: 1600 on a screen 1280 wide gives 1.25.
            // Both statics then stay 0, the check below leaves the resolution alone, and the next
            // call tries again.
            if (static_cast<float>(w) / screenW <= 1.0f) {
                scaleWidth = w;
                scaleHeight = h;
            }
        }
    }
    if (scaleWidth <= 0 || scaleHeight <= 0) return;
    // Steps the width between an even number and the odd one above it, 1706 to 1707 and back to
    // 1706, so consecutive calls ask for different widths. Resuming from a pause and a restart
    // both come through here.
    scaleWidth = (scaleWidth % 2 != 0) ? scaleWidth - 1 : scaleWidth + 1;
    DB::Log("SetResolution " + std::to_string(scaleWidth) + " x " + std::to_string(scaleHeight) + " , frame " +
            std::to_string(GlobalPath::frameLimit));
    AndroidUtil::SetResolution(scaleWidth, scaleHeight, true, GlobalPath::frameLimit);
}
