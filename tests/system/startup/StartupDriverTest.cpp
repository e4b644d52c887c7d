// The scene-object holder, the per-frame driver and the start-up driver with
// the subsystems they call: each branch, the hot-update reports, the version
// checks, the application hooks and the Android design resolution.

#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/DeviceFacts.h"
#include "engine/Screen.h"
#include "system/core/log/ErrorDisplay.h"
#include "system/core/log/ShowDebugInPhone.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/effects/CBattleManager.h"
#include "system/launcher/hotfix/HotfixStage.h"
#include "system/launcher/screens/UILoadProgress.h"
#include "system/launcher/unpack/CUnzipStreamingAssets.h"
#include "system/net/CByteBufferPool.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/WindowsRatio.h"
#include "system/startup/CLogin.h"
#include "system/startup/StartupFixture.h"
#include "system/ui/input/CJoySystem.h"
#include "system/ui/input/COnClick.h"
#include "system/world/CRayCastManager.h"
#include "system/world/CSceneManager.h"
#include "system/world/CSoundsManager.h"
#include "toolkit/input/UICamera.h"

namespace {

using namespace startuptest;

// Runs the start-up chain from a scene load to the scripts' main and judges it by the log, the
// managers' counters and the files left in the writable folder. A case gives the shipped settings
// to Ship, may leave local settings or files as an earlier run would, and then calls StartUp. Much
// of the state is static, so table cases that start the game begin with Fresh. Where start-up must
// stall, the test loads the scene itself and steps a fixed number of frames, because StartUp fails
// when main does not run.
class StartupDriverTest : public StartupFixture {
protected:
    // A new engine and empty folders, for one case of a table.
    void Fresh() {
        // The old engine goes down before the folders are emptied, so whatever it writes while
        // closing is removed too.
        TearDown();
        support::SystemState::Clear();
        // The entries are deleted but the three folders stay, as the fixture goes on using their
        // paths.
        for (const std::string& dir : {writable.Path(), resources.Path(), readonly.Path()}) {
            for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        }
        SetUp();
        // Drops what the set-up logged, so that counts and order checks cover the case alone.
        log.Clear();
    }
    // Plays the settings file an earlier run left behind; Ship supplies the other side of the
    // comparison.
    void WriteLocal(const json& settings) { writable.Write("data_game.txt", settings.dump()); }
    // Loads "Main" and runs frames until the scripts run.
    void StartUp() {
        // A failed ASSERT leaves this helper only, and the calling test runs on, so one stalled
        // start can bring further failures after it.
        ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
        ASSERT_TRUE(RunUntilMain()) << log.Dump();
    }
    // Counts the log line of the SDK's Init, so it depends on that exact text.
    int SdkInits() const { return log.Count("SDKInterfaceAndroid.Init() -------- "); }
    // Gives 0 both when the copier was not made and when it was made but not started. Unzips below
    // treats its own class the same way.
    static int Copies() {
        return CCopyStreamingToLocal::m_instance ? CCopyStreamingToLocal::m_instance->startCount : 0;
    }
    static int Unzips() {
        return CUnzipStreamingAssets::m_instance ? CUnzipStreamingAssets::m_instance->checkCount : 0;
    }
};

TEST_F(StartupDriverTest, HolderFindsThePersistentObjectsAndKeepsThemAcrossLoads) {
    Ship({{"packgeType", 1}});
    StartUp();
    CCamera* holder = CCamera::getInstance();
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->MissingCameras().empty());
    EXPECT_EQ(holder->mainCamera->GetGameObject()->GetName(), "Main Camera");
    EXPECT_EQ(holder->headCamera->GetGameObject()->GetName(), "Head Camera");
    EXPECT_EQ(holder->uiCamera->GetGameObject()->GetName(), "Camera");
    EXPECT_EQ(holder->uiRoot->GetName(), "UI Root");
    EXPECT_EQ(holder->mLight->GetName(), "Directional light");
    const std::vector<engine::Ref<engine::GameObject>> containers = {holder->uiGame, holder->uiMain, holder->uiAlert,
                                                                     holder->uiFloat, holder->uiMask};
    const char* names[] = {"Container_Game", "Container_Main", "Container_Alert", "Container_Float", "Container_Mask"};
    for (size_t i = 0; i < containers.size(); ++i) {
        ASSERT_TRUE(containers[i]) << names[i];
        EXPECT_EQ(containers[i]->GetName(), names[i]);
    }
    for (engine::GameObject* go : {holder->mainCamera->GetGameObject(), holder->headCamera->GetGameObject(),
                                   holder->uiRoot.get(), holder->mLight.get()}) {
        EXPECT_TRUE(go->IsDontDestroyOnLoad()) << go->GetName();
    }
    // A scene load keeps them; the driver's scene-loaded hook reaches the scene manager.
    const int loaded = CSceneManager::getInstance()->sceneInitializedCount;
    // The new scene has no objects of its own, so whatever is found after the load was carried
    // over.
    engine::SceneManager::RegisterScene("Other", json{{"name", "Other"}, {"objects", json::array()}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Other"));
    Step();
    EXPECT_TRUE(engine::GameObject::Find("Main Camera"));
    EXPECT_TRUE(engine::GameObject::Find("Container_Mask"));
    EXPECT_EQ(CSceneManager::getInstance()->sceneInitializedCount, loaded + 1);
}

TEST_F(StartupDriverTest, HolderNamesTheCamerasTheSceneLacks) {
    // The scene lacks the two cameras in different ways: there is no object named Head Camera,
    // while the Camera under UI Root exists but has no Camera component. Both must be reported as
    // missing.
    engine::SceneManager::RegisterScene("Bare", json::parse(R"({"name":"Bare","objects":[
            {"name":"Main Camera","components":[{"type":"Camera"},{"type":"CCamera"}]},
            {"name":"UI Root","children":[{"name":"Camera"}]}]})"));
    ASSERT_TRUE(engine::SceneManager::LoadScene("Bare"));
    CCamera* holder = CCamera::getInstance();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->MissingCameras(), (std::vector<std::string>{"Head Camera", "Camera"}));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "\"Head Camera\""));
    EXPECT_FALSE(holder->uiGame);  // optional names stay empty
}

// Every component a scene or view places on its objects is known by name.
TEST_F(StartupDriverTest, SceneComponentsAreRegisteredByName) {
    const char* names[] = {"CCamera",          "CDontDestroy", "CMainwork",      "CUpdatework", "CLogin",
                           "ShowDebugInPhone", "ErrorDisplay", "UILoadProgress", "TimeManager"};
    json comps = json::array();
    for (const char* n : names) {
        EXPECT_NE(engine::ComponentRegistry::Find(n), nullptr) << n;
        const std::string name = n;
        // These two are looked up by name but not placed in the scene.
        if (name == "CMainwork" || name == "CLogin") continue;  // they drive start-up and restarts
        comps.push_back({{"type", name}});
        // Sets a field through the scene data as well; the last check reads it back from the live
        // component.
        if (name == "ErrorDisplay") comps.back()["fields"] = {{"Log", true}};
    }
    engine::SceneManager::RegisterScene(
        "Debug", json{{"name", "Debug"}, {"objects", {{{"name", "Debug"}, {"components", comps}}}}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Debug"));
    Step();
    // A name the scene loader could not resolve would leave this text in the log.
    EXPECT_FALSE(log.Contains("Unknown component type"));
    engine::GameObject* go = engine::GameObject::Find("Debug").get();
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->GetComponent<ShowDebugInPhone>());
    ASSERT_TRUE(go->GetComponent<ErrorDisplay>());
    EXPECT_TRUE(go->GetComponent<ErrorDisplay>()->Log);
}

// A mask of 0 must not overwrite the saved one. In the trace 0x13 is saved and the camera goes to
// 0, the second SetCullingMaskNothing meets 0 and keeps 0x13, and the reset brings 0x13 back.
TEST_F(StartupDriverTest, CullingMaskSavesOnlyANonZeroMask) {
    Ship({{"packgeType", 1}});
    StartUp();
    CCamera* holder = CCamera::getInstance();
    engine::Camera* cam = holder->mainCamera.get();
    cam->SetCullingMask(0x13);
    holder->ResetCullingMask();  // nothing saved yet
    // With nothing saved the reset writes 0, whatever the camera had.
    EXPECT_EQ(cam->GetCullingMask(), 0);
    cam->SetCullingMask(0x13);
    holder->SetCullingMaskNothing();
    EXPECT_EQ(cam->GetCullingMask(), 0);
    holder->SetCullingMaskNothing();  // finds 0, saves nothing
    holder->ResetCullingMask();
    EXPECT_EQ(cam->GetCullingMask(), 0x13);
}

TEST_F(StartupDriverTest, PerFrameDriverStartsTheFrameAfterItWasAddedAndTicksEveryFrame) {
    Ship({{"packgeType", 1}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    // Internal builds go from the settings straight to InitGame in the first frame.
    Step();
    ASSERT_TRUE(log.Contains("CMainwork.InitGame"));
    engine::GameObject* cam = engine::GameObject::Find("Main Camera").get();
    ASSERT_EQ(cam->GetComponents<CUpdatework>().size(), 1u);
    ASSERT_TRUE(CAvatarManager::g_instance && CPlayerStep::g_instance);
    // InitGame added the driver during this frame, so its own start waits for the next one and
    // nothing has ticked yet.
    EXPECT_EQ(CAvatarManager::g_instance->updateCount, 0);
    EXPECT_EQ(CPlayerStep::g_instance->updateCount, 0);
    Step();  // the driver starts and ticks
    EXPECT_EQ(CAvatarManager::g_instance->updateCount, 1);
    EXPECT_EQ(CPlayerStep::g_instance->updateCount, 1);
    EXPECT_EQ(CSceneManager::getInstance()->updateCount, 1);
    Step(2);
    // One tick from the frame before plus two more gives 3, so a frame counts once for each
    // manager.
    EXPECT_EQ(CAvatarManager::g_instance->updateCount, 3);
    EXPECT_EQ(CPlayerStep::g_instance->updateCount, 3);
    EXPECT_EQ(CSceneManager::getInstance()->updateCount, 3);
    // Checked again after the ticks, since a second driver on the camera would double the counts.
    EXPECT_EQ(cam->GetComponents<CUpdatework>().size(), 1u);
}

TEST_F(StartupDriverTest, HoldingEscapeRaisesBackPressedOnceOnRelease) {
    Ship({{"packgeType", 1}});
    StartUp();
    engine::Input::InjectKeyDown(engine::Key::Escape);
    // Five frames with the key down show that holding it neither reports nor repeats.
    Step(5);
    EXPECT_EQ(log.Count("ZebSDKCallback.OnBackPressed()"), 0);
    engine::Input::InjectKeyUp(engine::Key::Escape);
    Step(5);
    EXPECT_EQ(log.Count("ZebSDKCallback.OnBackPressed()"), 1);
}

TEST_F(StartupDriverTest, OneBackPressWithTheSdkBridgeIsOneReportAndOneExit) {
    Ship({{"packgeType", 4}});
    StartUp();
    // Clears the start-up lines, so the count below belongs to the key press.
    log.Clear();
    engine::Input::InjectKeyDown(engine::Key::Escape);
    Step(3);
    engine::Input::InjectKeyUp(engine::Key::Escape);
    Step(3);
    EXPECT_EQ(log.Count("ZebSDKCallback.OnBackPressed()"), 1);
    // The log shows the report and the bridge shows the exit call; both must be one, so the press
    // is not handled twice on its way through the SDK.
    EXPECT_EQ(host::RecordingNativeBridge::Default().CallsOf("Exit").size(), 1u);
}

TEST_F(StartupDriverTest, UnusableSdkConfigurationStopsStartUp) {
    // The fourth word is read as the market and has to be a 32-bit integer, so this file can be
    // read but not used.
    readonly.Write("txt/sdkConfig.txt", "false quila chan seven\n");
    Ship({{"packgeType", 4}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    // StartUp would fail here by design, as main is not to run; sixty frames give a wrongly
    // continuing chain time to show itself.
    Step(60);
    EXPECT_EQ(Mains(), 0) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogType::Error, "the market \"seven\" is not a 32-bit integer"), 1);
    EXPECT_EQ(log.Count("CMainwork.CheckHotfix"), 0);
    EXPECT_EQ(log.Count("CMainwork.InitGame"), 0);
}

TEST_F(StartupDriverTest, FailingNativeSdkStopsStartUpOnAPhoneOnly) {
    // Takes the Init method away from the recorded native side before the scene loads, so the SDK
    // step meets the failure on its first call.
    host::RecordingNativeBridge::Default().Missing("Init");
    Ship({{"packgeType", 4}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    Step(60);
    EXPECT_EQ(Mains(), 0) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogType::Error, "the native SDK failed, start-up stops here"), 1);
    EXPECT_EQ(log.Count("CMainwork.CheckHotfix"), 0);
    // On PC the same missing method is no native side at all.
    Fresh();
    // Set after Fresh, which takes the engine down and up again, so the new case starts with it.
    host::RecordingNativeBridge::Default().noActivity = true;
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    Ship({{"packgeType", 7}});
    StartUp();
    // The SDK step was still entered once, and StartUp has shown that the chain went on from there
    // to main.
    EXPECT_EQ(SdkInits(), 1);
}

TEST_F(StartupDriverTest, ReleaseBuildRunsTheWholeChainInsideTheSdkReport) {
    // The build code and the big version match on both sides, so the version check deletes nothing
    // and the chain runs straight through. The value 1 for debug_log_https is deliberately of the
    // wrong type.
    Ship({{"packgeType", 4},
          {"bundleVersionCode", "7"},
          {"bigVersion", 3},
          {"hotfix_flag", false},
          {"debug_log_https", 1}});
    StartUp();
    // This order is the contract of the chain: settings are loaded before the SDK step, the SDK
    // step comes before the version check, and InitGame runs last, after the copy.
    EXPECT_TRUE(log.InOrder(
        {"CMainwork.Awake", "CMainwork.Start", "GameData.Init", "CMainwork.LoadFileFinish", "CMainwork.InitSDK",
         "CMainwork.CheckHotfix", "local bundleVersionCode : 7, streaming bundleVersionCode : 7",
         "local big version: 3, streaming big version: 3", "CMainwork.CopyFinish", "CMainwork.InitGame"}))
        << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "is not true or false"));  // "1" is no boolean
    EXPECT_TRUE(DB::IsActive);
    // The refused value counts as off, while the general log switch stays on.
    EXPECT_FALSE(DB::IsActiveHttp);
    EXPECT_EQ(SdkInits(), 1);
    EXPECT_EQ(Copies(), 1);
    // For this package type the files are copied, not unzipped; exactly one of the two ways runs.
    EXPECT_EQ(Unzips(), 0);
    // The managers InitGame makes, on the main camera or as plain objects.
    EXPECT_TRUE(CNetMonitor::g_instance);
    EXPECT_TRUE(CAvatarManager::g_instance);
    EXPECT_TRUE(CPlayerStep::g_instance);
    EXPECT_TRUE(CBattleManager::g_instance);
    EXPECT_TRUE(CSoundsManager::g_instance);
    EXPECT_TRUE(CRayCastManager::g_instance);
    ASSERT_TRUE(CLuaManager::g_instance);
    EXPECT_TRUE(CLuaManager::g_instance->IsRunning());
    EXPECT_TRUE(GlobalPath::isOpenPush);
    EXPECT_TRUE(GlobalPath::isInitedGame);
    EXPECT_TRUE(fs::is_directory(GlobalPath::PATH_LUA()));
    EXPECT_TRUE(fs::is_directory(GlobalPath::PATH_ASSETBUNDLE()));
    // 20 only after the chain ran inside Init.
    EXPECT_EQ(Points(), (std::vector<int>{10, 25, 40, 20}));
    // The scheduler was made before first use, on the main camera.
    ASSERT_NE(TimeManager::Instance(), nullptr);
    // Sitting on the main camera, the scheduler shares an object that scene loads keep.
    EXPECT_EQ(TimeManager::Instance()->GetGameObject()->GetName(), "Main Camera");
}

TEST_F(StartupDriverTest, BranchesByEditorPackageTypeAndExternalTest) {
    struct Case {
        const char* what;
        engine::RuntimePlatform platform;
        json settings;
        bool sdk, check, copy, unzip;
    };
    // Each row changes what decides the branch. The editor overrides release type 4, so nothing
    // extra runs. An external test skips the SDK but keeps the check and the copy. On iOS type 6
    // copies and type 5 does not, though both use the SDK and the check. Windows type 7 unzips
    // instead of copying.
    const std::vector<Case> cases = {
        {"editor, release type",
         engine::RuntimePlatform::WindowsEditor,
         {{"packgeType", 4}},
         false,
         false,
         false,
         false},
        {"internal type 2", engine::RuntimePlatform::Android, {{"packgeType", 2}}, false, false, false, false},
        {"missing type", engine::RuntimePlatform::Android, json::object(), false, false, false, false},
        {"external test",
         engine::RuntimePlatform::Android,
         {{"packgeType", 5}, {"external_test", "1"}},
         false,
         true,
         true,
         false},
        {"iOS type 6", engine::RuntimePlatform::IPhonePlayer, {{"packgeType", 6}}, true, true, true, false},
        {"iOS type 5", engine::RuntimePlatform::IPhonePlayer, {{"packgeType", 5}}, true, true, false, false},
        {"Windows type 7", engine::RuntimePlatform::WindowsPlayer, {{"packgeType", 7}}, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        engine::Application::SetPlatform(c.platform);
        Ship(c.settings);
        StartUp();
        EXPECT_EQ(SdkInits() > 0, c.sdk);
        EXPECT_EQ(log.Contains("CMainwork.CheckHotfix"), c.check);
        EXPECT_EQ(Copies(), c.copy ? 1 : 0);
        EXPECT_EQ(Unzips(), c.unzip ? 1 : 0);
        // The marks for 10 and 40 are stored on all branches, while 20 depends on the SDK step and
        // so appears in the same rows as sdk.
        EXPECT_TRUE(GameData::getInstance()->GetLocalValue(CSendPoint::MarkKey(10)));
        EXPECT_TRUE(GameData::getInstance()->GetLocalValue(CSendPoint::MarkKey(40)));
        EXPECT_EQ(GameData::getInstance()->GetLocalValue(CSendPoint::MarkKey(20)).has_value(), c.sdk);
    }
}

TEST_F(StartupDriverTest, HotUpdateReportsDriveTheLoadingBarThenInitGame) {
    // One file listed at 200 bytes (it holds 50), answered after a pause so
    // the bar shows the first report: (0, 0, 0, 200), then the end.
    json settings = HotfixPeer("1|1KB|5|1||1", "a.lua|200|" + std::string(32, '0') + "\n", {{"a.lua", "x"}});
    content.Write("data/ztvernew/a/5/lua/_FileList.txt", "a.lua|200\n");
    // Half a second of delay on this one file keeps the update running while the bar is examined;
    // without it the bar could close before the checks.
    peer->Call({{"op", "fault"},
                {"path", "/data/ztvernew/a/5/lua/a.lua"},
                {"rules", {{{"kind", "delay"}, {"seconds", 0.5}}}}});
    Ship(settings);
    launchertest::InstallLauncherBundles();  // the demo's launcher views, as unpacked
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    // Waits in real time, since the answers come from the peer and not from stepping frames.
    ASSERT_TRUE(RunReal([] { return CLoadSlider::Instance()->Exists(); })) << log.Dump();
    // Keeps the bar object itself, so it can still be asked after its view has closed.
    std::shared_ptr<CLoadSlider> bar = CLoadSlider::Instance();
    EXPECT_FALSE(log.Contains("CMainwork.InitGame"));
    // The demo's bar view under the scene's mask container, with its tip.
    EXPECT_EQ(bar->View()->GetTransform()->GetParent()->GetGameObject()->GetName(), "Container_Mask");
    // The total is the listed 200 and nothing has arrived yet, so the tip reads 0/200 and the
    // bar's target is 0.
    EXPECT_EQ(launchertest::LabelText("ui_loadSlider", "ui_lbTips"), "资源热更中 (0/200)");
    ASSERT_TRUE(bar->m_uiLoadProgress);
    EXPECT_FLOAT_EQ(bar->m_uiLoadProgress->GetTarget(), 0.0f);
    EXPECT_NE(bar->m_timerId, 0);  // the background textures cycle
    EXPECT_TRUE(log.Contains("HotfixProgress progress: 0, speed: 0, hasCount: 0, totalCount: 200"));
    // A second request while the bar is up must return false and leave the first in place.
    EXPECT_FALSE(bar->CreateLoadSliderUI("ui_loadSlider"));  // one bar only
    ASSERT_TRUE(RunReal([&] { return Mains() >= 1; })) << log.Dump();
    EXPECT_EQ(Mains(), 1);
    // The bar is gone by the time main runs, so it does not cover the game.
    EXPECT_FALSE(bar->Exists());
    EXPECT_EQ(writable.Read("lua/a.lua"), "x");
    EXPECT_TRUE(log.InOrder({"HotfixProgress progress: 0,", "CMainwork.InitGame"}));
}

// An internal build's script error comes up in the demo's error alert over
// the transition view, both under the scene's mask container.
TEST_F(StartupDriverTest, ScriptErrorShowsTheErrorAlertOverTheTransitionView) {
    // The log line comes before the error, so StartUp still sees main run and the test can go on
    // to the alert.
    resources.Write("luaScript/main.lua", "function main() DB.Log('[test] main'); error('boom in main') end\n");
    Ship({{"packgeType", 1}});
    // The views have to be in place before start-up, because the error appears during it.
    launchertest::InstallLauncherBundles();
    StartUp();
    ASSERT_TRUE(RunReal([] { return launchertest::ViewOpen(CLoginManager::kAlertError); })) << log.Dump();
    engine::Ref<engine::GameObject> trans = CLoginManager::TransView();
    ASSERT_TRUE(trans);
    EXPECT_EQ(trans->GetTransform()->GetParent()->GetGameObject()->GetName(), "Container_Mask");
    // The last text of the script classes' registration.
    EXPECT_EQ(launchertest::LabelOf(trans.get(), CLoginManager::kTransLabel),
              CHotfixManagerNew::isCanHotfix ? "载入游戏完毕，获取服务器列表中，请耐心等待......" : "");
    const std::string text = launchertest::LabelText(CLoginManager::kAlertError, CLoginManager::kNotice);
    // Looks only for the script's own words; the rest of the alert's text is left open.
    EXPECT_NE(text.find("boom in main"), std::string::npos) << text;
    EXPECT_EQ(launchertest::LabelText(CLoginManager::kAlertError, CLoginManager::kOkLabel), "确定");
    EXPECT_TRUE(launchertest::PressButton(CLoginManager::kAlertError, CLoginManager::kOk));
    // OK closes the alert alone, and the transition view below it stays.
    EXPECT_FALSE(launchertest::ViewOpen(CLoginManager::kAlertError));
    EXPECT_TRUE(CLoginManager::TransView());  // the scripts remove it
}

TEST_F(StartupDriverTest, HotUpdateErrorIsLoggedAndStartUpGoesOn) {
    // A version answer without mini versions.
    Ship(HotfixPeer("1|3MB||1||1", "", {}));
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    ASSERT_TRUE(RunReal([&] { return Mains() >= 1; })) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "热更错误：HotfixDataError"));
    // The error must come before InitGame: a failed update is reported and then passed over, not
    // allowed to hold up the game.
    EXPECT_TRUE(log.InOrder({"热更错误：HotfixDataError", "CMainwork.InitGame"}));
    // No bar may stay behind, since no later report would close it.
    EXPECT_FALSE(CLoadSlider::Instance()->Exists());
}

TEST_F(StartupDriverTest, VersionChangesDeleteWhatTheyShould) {
    struct Case {
        const char* what;
        json local;
        bool wipesAll, wipesDownloads;
    };
    // The shipped build code is the number 5 while the local ones are texts, so the first case
    // also checks that the type makes no difference.
    const json shipped = {{"packgeType", 4}, {"external_test", "1"}, {"bundleVersionCode", 5}, {"bigVersion", 3}};
    // A new build code empties the folder, and a new big version removes only the downloaded
    // content. For example, build 4 against 5 deletes other/keep.txt as well, while big version 2
    // against 3 leaves it and deletes lua, assets and hotfix_stage. The text 3.5 is no integer and
    // is treated as a change.
    const std::vector<Case> cases = {
        {"same versions (number 5 vs text 5)", {{"bundleVersionCode", "5"}, {"bigVersion", 3}}, false, false},
        {"new build code", {{"bundleVersionCode", "4"}, {"bigVersion", 3}}, true, false},
        {"new big version", {{"bundleVersionCode", "5"}, {"bigVersion", 2}}, false, true},
        {"big version not an integer", {{"bundleVersionCode", "5"}, {"bigVersion", "3.5"}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Ship(shipped);
        json local = shipped;
        // The case's keys are laid over a copy of the shipped settings, so the two sides differ
        // only where the row says so.
        for (auto& [k, v] : c.local.items()) local[k] = v;
        local["copyStreamingToLocal"] = 1;
        local["debug_log_local"] = true;
        local["only_local"] = "kept unless replaced";
        WriteLocal(local);
        // Without this marker the folder counts as the user's and a version change deletes nothing
        // in it.
        writable.Write(".gameclient-writable", "");  // made by the client on an earlier run
        writable.Write("lua/ui/login.lua", "x");
        writable.Write("assets/a.ab", "x");
        // Lies outside the downloaded folders, so it tells a full wipe from a removal of
        // downloads.
        writable.Write("other/keep.txt", "x");
        writable.Write("hotfix_stage/lua/staged.lua", "staged for the old content");
        StartUp();
        // Even the full wipe empties the folder and leaves the folder itself in place.
        EXPECT_TRUE(fs::is_directory(writable.Path()));
        EXPECT_EQ(writable.Exists("other/keep.txt"), !c.wipesAll);
        EXPECT_EQ(writable.Exists("lua/ui/login.lua"), !c.wipesAll && !c.wipesDownloads);
        EXPECT_EQ(writable.Exists("assets/a.ab"), !c.wipesAll && !c.wipesDownloads);
        EXPECT_EQ(writable.Exists("hotfix_stage/lua/staged.lua"), !c.wipesAll && !c.wipesDownloads);
        // Either kind of deletion also replaces the local settings, so only_local serves as the
        // sign of it.
        const bool replaced = c.wipesAll || c.wipesDownloads;
        // The local settings became the shipped ones: local-only keys are gone.
        EXPECT_EQ(GameData::getInstance()->GetLocalValue("only_local").has_value(), !replaced);
        // The newline after the path keeps the deletion of a subfolder from matching.
        EXPECT_EQ(log.Contains("Log: Delete " + GlobalPath::PATH_PERSISIONTENTDATA() + "\n"), c.wipesAll);
    }
}

// A hot update killed inside its switch (the commit record written, the files
// not all moved) is finished before the scripts start, also by a build that
// does not update at start.
TEST_F(StartupDriverTest, ASwitchAKilledHotUpdateBeganIsFinishedBeforeTheScripts) {
    // Type 1 does not run the update at start, so finishing the switch cannot depend on that step.
    Ship({{"packgeType", 1}, {"miniVersion", 4}});
    // The disk as the killed run left it: the old script still in place, its replacement and a new
    // bundle waiting in the stage folder, and an archive that should be deleted.
    writable.Write("lua/ui/login.lua", "old");
    writable.Write("lua/gone.zip", "unpacked by the update");
    writable.Write("hotfix_stage/lua/ui/login.lua", "new");
    writable.Write("hotfix_stage/assets/b.ab", "new bundle");
    std::string error;
    // The record carries the settings to take over and the files to delete; the start below has to
    // act on both.
    ASSERT_TRUE(HotfixStage::Commit({{"miniVersion", 9}}, {writable.File("lua/gone.zip")}, &error)) << error;
    StartUp();
    EXPECT_EQ(writable.Read("lua/ui/login.lua"), "new");
    EXPECT_EQ(writable.Read("assets/b.ab"), "new bundle");
    EXPECT_FALSE(writable.Exists("lua/gone.zip"));
    // The stage folder must be gone, or a later start would find the switch still open.
    EXPECT_FALSE(writable.Exists("hotfix_stage"));
    // The 9 from the record wins over the shipped 4, so the stored version fits the files now in
    // place.
    EXPECT_EQ(GameData::getInstance()->GetLocalValue(GameData::key_miniVersion), "9");
}

// Only a folder the client made is emptied on a version change: one it
// found empty is marked at start; one that already held files is not.
TEST_F(StartupDriverTest, VersionChangeEmptiesOnlyAFolderTheClientMade) {
    const json shipped = {{"packgeType", 4}, {"external_test", "1"}, {"bundleVersionCode", "2"}, {"bigVersion", 3}};
    for (bool madeByClient : {true, false}) {
        SCOPED_TRACE(madeByClient ? "made by the client" : "chosen by the user");
        Fresh();
        Ship({{"packgeType", 4}, {"external_test", "1"}, {"bundleVersionCode", "1"}, {"bigVersion", 2}});
        // One file present before the first start is enough to make the folder the user's.
        if (!madeByClient) writable.Write("photos/cat.jpg", "mine");
        StartUp();
        EXPECT_EQ(writable.Exists(".gameclient-writable"), madeByClient);
        // Written in both rounds after the first start, so the outcome depends on the marker and
        // not on the files.
        writable.Write("photos/dog.jpg", "mine");
        writable.Write("lua/ui/login.lua", "x");

        // The next start ships a new build.
        TearDown();
        support::SystemState::Clear();
        SetUp();
        log.Clear();
        // Both numbers rise, the build code from 1 to 2 and the big version from 2 to 3, so both
        // kinds of deletion are due.
        Ship(shipped);
        StartUp();
        EXPECT_EQ(writable.Exists("photos/dog.jpg"), !madeByClient);
        EXPECT_EQ(writable.Exists("lua/ui/login.lua"), !madeByClient);
        // The marker is there again after the wipe, so the next version change can also empty the
        // folder.
        EXPECT_EQ(writable.Exists(".gameclient-writable"), madeByClient);
        EXPECT_EQ(GameData::getInstance()->GetLocalValue("bundleVersionCode"), "2");  // settings follow either way
        const int refusals = log.Count(engine::LogType::Error, "not deleting anything in the writable folder");
        // One refusal is logged even though both versions changed; the user is not told twice.
        EXPECT_EQ(refusals, madeByClient ? 0 : 1);
    }
}

// Without its configuration the SDK never reports: start-up says once, as
// an error, which step waits and for what.
TEST_F(StartupDriverTest, MissingSdkConfigurationIsNamedOnceAsTheWait) {
    // The file is missing altogether, unlike the unusable one above, so the SDK step waits instead
    // of failing.
    fs::remove(readonly.Path() + "/txt/sdkConfig.txt");
    Ship({{"packgeType", 4}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    Step(30);
    EXPECT_EQ(Mains(), 0);
    // Thirty frames of waiting must give a single line, not one for each frame.
    EXPECT_EQ(log.Count(engine::LogType::Error, "start-up waits in CMainwork.InitSDK"), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "txt/sdkConfig.txt"));
}

TEST_F(StartupDriverTest, DriverReachedAfterItsObjectDiedDoesNotStartOver) {
    Ship({{"packgeType", 1}});
    StartUp();
    engine::GameObject* cam = engine::GameObject::Find("Main Camera").get();
    // Removes just the driver component; the camera object and the other components on it stay.
    engine::GameObject::DestroyImmediate(cam->GetComponent<CMainwork>());
    log.Clear();
    CMainwork* host = CMainwork::getInstance();
    ASSERT_NE(host, nullptr);
    // The instance made on demand serves tasks only. It must not run the start-up steps, or a late
    // caller would start the game a second time.
    EXPECT_TRUE(host->IsTaskHostOnly());
    // A second request returns the same host, so late callers do not pile up instances.
    EXPECT_EQ(CMainwork::getInstance(), host);
    // Three frames are enough for an ordinary component to wake and start, so a repeated start-up
    // would show in the log.
    Step(3);
    for (const char* absent : {"CMainwork.Awake", "CMainwork.Start", "GameData.Init", "CMainwork.InitGame"})
        EXPECT_FALSE(log.Contains(absent)) << absent;
}

TEST_F(StartupDriverTest, SecondSdkInitialisationInOneProcessStillReachesInitGame) {
    SDKPlatform::isInit = true;  // as after a first start in this process
    Ship({{"packgeType", 4}});
    StartUp();
    // Init is not called again, so no report from it can continue the chain; the step has to move
    // on by itself.
    EXPECT_EQ(SdkInits(), 0);
    EXPECT_TRUE(log.InOrder(
        {"CMainwork.InitSDK", "the SDK was initialised earlier", "CMainwork.CheckHotfix", "CMainwork.InitGame"}));
}

TEST_F(StartupDriverTest, ReLoginGoesFromTheSdkStepStraightToInitGame) {
    // Set before the scene loads, as the SDK step reads it on its way through.
    GlobalPath::isReLogin = true;
    Ship({{"packgeType", 4}});
    StartUp();
    EXPECT_NE(ZebSDKCallback::getInstance(), nullptr);
    EXPECT_EQ(SdkInits(), 0);
    EXPECT_FALSE(log.Contains("CMainwork.CheckHotfix"));
    // The flag is used up by this start, so a later one takes the full path with the version check
    // again.
    EXPECT_FALSE(GlobalPath::isReLogin);
}

TEST_F(StartupDriverTest, ApplicationHooks) {
    Ship({{"packgeType", 1}});
    StartUp();
    engine::Application::SetPause(true);
    EXPECT_TRUE(GlobalPath::isBackground);
    engine::Application::SetPause(false);
    EXPECT_FALSE(GlobalPath::isBackground);
    // Holding a reference lets the object be asked for its released state after the quit hook has
    // let go of it.
    engine::Ref<CNetMonitor> net = CNetMonitor::g_instance;
    ASSERT_TRUE(net);
    WindowsRatio::isWantsToQuit = true;
    CMainwork::getInstance()->OnApplicationQuit();
    // With isWantsToQuit set the hook must release nothing, since the player may still cancel and
    // go on playing. Cleared, the same call releases the network monitor.
    EXPECT_FALSE(net.raw()->IsReleased());  // the PC window is asking first
    WindowsRatio::isWantsToQuit = false;
    CMainwork::getInstance()->OnApplicationQuit();
    EXPECT_TRUE(net.raw()->IsReleased());
    EXPECT_EQ(engine::Application::GetTargetFrameRate(), 30);
    EXPECT_EQ(engine::Screen::GetSleepTimeout(), engine::Screen::NeverSleep);
    EXPECT_TRUE(engine::Application::GetRunInBackground());
}

TEST_F(StartupDriverTest, AndroidDesignResolution) {
    struct Case {
        int width, height, memoryMb, graphicsMb;
        std::vector<std::pair<int, int>> applied;  // on successive calls
    };
    // The width follows the screen's shape: at 900 lines, 2400 x 900 / 1080 is 2000. The first
    // call applies 2001 and later calls switch between 2000 and 2001, so the size differs from the
    // last one each time. The 1280x720 screen is left alone with much memory and set to 1281x720
    // with little.
    const std::vector<Case> cases = {
        {2400, 1080, 8192, 4096, {{2001, 900}, {2000, 900}, {2001, 900}}},  // grade 1
        {2340, 1080, 6144, 1024, {{1754, 810}}},                            // grade 2
        {2048, 1536, 8192, 2048, {{1601, 1200}}},
        {1280, 720, 8192, 2048, {}},
        {1280, 720, 2048, 512, {{1281, 720}}},  // grade 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The computed scale and the device grade are static, so both are cleared before the next
        // device is described.
        CMainwork::ResetForTests();
        AndroidUtil::ResetForTests();
        engine::DeviceFacts::SetSystemMemorySize(c.memoryMb);
        engine::DeviceFacts::SetGraphicsMemorySize(c.graphicsMb);
        engine::Screen::SetCurrentResolution({c.width, c.height, 60});
        std::vector<std::pair<int, int>> applied;
        // At least two calls are made, so a device that should be left alone is also asked a
        // second time.
        for (size_t i = 0; i < std::max<size_t>(c.applied.size(), 2); ++i) {
            // The number of resolution calls shows whether this call applied one, which the screen
            // size alone would not tell.
            const int before = engine::Screen::GetSetResolutionCount();
            CMainwork::SetDesignContentScale();
            if (engine::Screen::GetSetResolutionCount() != before) {
                EXPECT_TRUE(engine::Screen::GetFullScreen());
                applied.emplace_back(engine::Screen::GetWidth(), engine::Screen::GetHeight());
            }
        }
        if (c.applied.empty()) {
            EXPECT_TRUE(applied.empty());
            EXPECT_EQ(CMainwork::scaleWidth, 0);
        } else {
            // Cuts off calls beyond those the row lists. If fewer were applied, it fills up with 0
            // by 0 and the comparison fails.
            applied.resize(c.applied.size());
            EXPECT_EQ(applied, c.applied);
        }
    }
    // Other platforms: nothing.
    CMainwork::ResetForTests();
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    CMainwork::SetDesignContentScale();
    // Zero means that no scale was worked out, so the platform is checked before any calculation.
    EXPECT_EQ(CMainwork::scaleWidth, 0);
}

}  // namespace

namespace {

// The restart clears both touch inputs with the other instances, and a map
// press held through it does not keep the UI deaf.
TEST_F(StartupDriverTest, RestartClearsTheMapPressAndTheJoystick) {
    auto go = engine::GameObject::Create("inputs");
    go->AddComponent<COnClick>();
    go->AddComponent<CJoySystem>();
    // Both must be registered first, or the null checks after the restart would prove nothing.
    ASSERT_TRUE(COnClick::getInstance() && CJoySystem::getInstance());
    // The state a held map press leaves behind. No release follows in this test, so only ClearData
    // can set it back.
    toolkit::UICamera::mNotifyToggle = false;
    CLogin::ClearData();
    EXPECT_EQ(COnClick::getInstance(), nullptr);
    EXPECT_EQ(CJoySystem::getInstance(), nullptr);
    EXPECT_TRUE(toolkit::UICamera::mNotifyToggle);
}

}  // namespace
