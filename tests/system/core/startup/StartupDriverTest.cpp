// The scene-object holder, the per-frame driver and the start-up driver on
// core alone: the later services are recording slots of StartupServices.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "support/EngineHarness.h"
#include "system/core/log/DB.h"
#include "system/core/settings/CSendPoint.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/startup/CCamera.h"
#include "system/core/startup/CMainwork.h"
#include "system/core/startup/CUpdatework.h"
#include "system/core/startup/StartupComponents.h"
#include "system/core/startup/StartupServices.h"
#include "system/core/startup/TimeManager.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Runs the real start-up components on the scenes in demo/scenes while the services they call are
// replaced by recorders. The trace holds the calls into services and the log holds the driver's
// own steps, so a test can check the order of either.
class StartupDriverTest : public support::EngineHarness {
protected:
    // The harness must be set up first, and the service slots are reset before Record fills them,
    // because a later reset would drop the recorders. Android is the default platform; a test that
    // needs another one sets it afterwards.
    void SetUp() override {
        support::EngineHarness::SetUp();
        log.SetQuiet(true);
        RegisterStartupComponents();
        StartupServices::Reset();
        GameData::ResetForTests();
        GlobalPath::ResetForTests();
        DB::ResetForTests();
        CMainwork::ResetForTests();
        CSendPoint::m_deviceID.clear();
        engine::SceneManager::SetScenesRoot(std::string(GAME_SOURCE_DIR) + "/demo/scenes");
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        Record();
    }
    void TearDown() override {
        // The slots capture this fixture, so they are cleared before anything else is taken down.
        StartupServices::Reset();
        support::EngineHarness::TearDown();
    }

    // Every slot records its call in `trace`; ticks record their manager.
    void Record() {
        StartupServices& s = StartupServices::Get();
        // The text is captured by value because the returned callable is run long after this
        // function has ended.
        auto note = [this](std::string what) { return [this, what] { trace.push_back(what); }; };
        // Two stages are recorded: "take net" when the driver asks for the tick and "net" each
        // time the tick runs. That lets a test tell fetching a tick from running it.
        auto source = [this](std::string what) {
            return [this, what] {
                trace.push_back("take " + what);
                return StartupServices::Tick([this, what] { trace.push_back(what); });
            };
        };
        s.initBufferPool = note("initBufferPool");
        s.netMonitorTick = source("net");
        s.luaTick = source("lua");
        s.avatarManagerTick = source("avatar");
        s.playerStepTick = source("playerStep");
        s.sceneManagerTick = source("scene");
        s.backPressed = note("backPressed");
        s.initLua = [this](const std::string& name) { trace.push_back("initLua " + name); };
        s.getShieldPush = [this] {
            trace.push_back("getShieldPush");
            return false;
        };
        s.ensureSdkCallback = note("ensureSdkCallback");
        // The SDK's first initialisation reports before it returns.
        s.initSdk = [this] {
            trace.push_back("initSdk");
            // Without this report a release build would stop at the SDK step, since the driver
            // waits for it before going on.
            CMainwork::getInstance()->CheckHotfix();
        };
        // The copy ends at once by calling done with the value it was given. The chain continues
        // from that callback, so a recorder that only noted the call would leave start-up hanging.
        s.startCopy = [this](const EVENT_ELEMENT& done, const script::Value& p) {
            trace.push_back("startCopy");
            done(p);
        };
        s.checkUnzip = [this](const EVENT_ELEMENT& done, const script::Value& p) {
            trace.push_back("checkUnzip");
            done(p);
        };
        // The exists, create and close slots share sliderShown and so behave like one real loading
        // bar, which lets a test see whether the driver creates it a second time.
        s.loadSliderExists = [this] { return sliderShown; };
        s.createLoadSlider = [this](const std::string& name) {
            trace.push_back("createLoadSlider " + name);
            sliderShown = true;
            return true;
        };
        s.loadSliderLoopTexture = note("loopTexture");
        s.loadSliderTips = [this](const std::string& t) { trace.push_back("tips " + t); };
        s.loadSliderProgress = [this](float v) { trace.push_back("progress " + std::to_string(v)); };
        s.closeLoadSlider = [this] {
            trace.push_back("closeLoadSlider");
            sliderShown = false;
        };
        // The release test expects one "get" entry for each of these names before "initLua main".
        for (const char* name : {"CNetMonitor", "CAvatarManager", "CPlayerStep", "CLoaderManager", "CBattleManager",
                                 "CMonUIManager", "CSoundsManager", "CRayCastManager"}) {
            s.managers[name].getInstance = note(std::string("get ") + name);
        }
    }

    // A new engine and empty folders, for one case of a table.
    void Fresh() {
        // Taking down first keeps the pairs balanced: the framework's SetUp is closed here, and
        // the SetUp below is closed by the framework's own TearDown or by the next call of Fresh.
        TearDown();
        for (const std::string& dir : {writable.Path(), resources.Path()}) {
            for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        }
        trace.clear();
        sliderShown = false;
        SetUp();
        // Cleared last, so that messages from taking down and setting up do not count for the new
        // case.
        log.Clear();
    }

    // The shipped settings; the local copy is written from them on the first start.
    void Ship(json settings) {
        settings["test_host"] = "127.0.0.1:1";  // points fail fast, nothing leaves the machine
        // A value given by the test wins, which lets the release test ship the text "TRUE " here.
        if (!settings.contains("debug_log_local")) settings["debug_log_local"] = true;  // keep the log lines
        resources.Write("txt/data_game.json", settings.dump());
    }
    // Writing the local file before StartUp imitates an installation that has already run, with
    // versions that may differ from the shipped ones.
    void WriteLocal(const json& settings) { writable.Write("data_game.txt", settings.dump()); }

    // Loads "Main" and runs frames until InitGame has run.
    void StartUp(int frames = 3) {
        // A failed load ends just this helper, and ASSERT_TRUE requires that it return void.
        ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
        Step(frames);
    }
    // Compares whole entries, so "net" does not match "take net".
    bool Traced(const std::string& what) const { return std::find(trace.begin(), trace.end(), what) != trace.end(); }

    std::vector<std::string> trace;
    bool sliderShown = false;
};

TEST_F(StartupDriverTest, HolderFindsThePersistentObjectsAndKeepsThemAcrossLoads) {
    Ship({{"packgeType", 1}, {"bundleVersionCode", "1"}, {"bigVersion", 1}});
    StartUp();
    CCamera* holder = CCamera::getInstance();
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->MissingCameras().empty());
    EXPECT_EQ(holder->mainCamera->GetGameObject()->GetName(), "Main Camera");
    EXPECT_EQ(holder->headCamera->GetGameObject()->GetName(), "Head Camera");
    EXPECT_EQ(holder->uiCamera->GetGameObject()->GetName(), "Camera");
    EXPECT_EQ(holder->uiRoot->GetName(), "UI Root");
    EXPECT_EQ(holder->mLight->GetName(), "Directional light");
    // The loop pairs this list with names by index, so both must keep the same order.
    const std::vector<engine::Ref<engine::GameObject>> containers = {holder->uiGame, holder->uiMain, holder->uiAlert,
                                                                     holder->uiFloat, holder->uiMask};
    const char* names[] = {"Container_Game", "Container_Main", "Container_Alert", "Container_Float", "Container_Mask"};
    for (size_t i = 0; i < containers.size(); ++i) {
        // A fatal check, because the next line dereferences the reference.
        ASSERT_TRUE(containers[i]) << names[i];
        EXPECT_EQ(containers[i]->GetName(), names[i]);
    }
    for (engine::GameObject* go : {holder->mainCamera->GetGameObject(), holder->headCamera->GetGameObject(),
                                   holder->uiRoot.get(), holder->mLight.get()}) {
        EXPECT_TRUE(go->IsDontDestroyOnLoad()) << go->GetName();
    }
    // A scene load keeps them; the driver's scene-loaded hook reaches the scene manager.
    int loaded = 0;
    // Installed after StartUp, so the load of "Main" is not counted and the expected total is 1.
    StartupServices::Get().sceneLoaded = [&] { ++loaded; };
    // The new scene has no objects of its own, so whatever is found after loading it was carried
    // over.
    engine::SceneManager::RegisterScene("Other", json{{"name", "Other"}, {"objects", json::array()}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Other"));
    Step();
    EXPECT_TRUE(engine::GameObject::Find("Main Camera"));
    // The containers were not among the objects checked for the keep flag, so this shows that they
    // survive the load as well.
    EXPECT_TRUE(engine::GameObject::Find("Container_Mask"));
    EXPECT_EQ(loaded, 1);
}

TEST_F(StartupDriverTest, HolderNamesTheCamerasTheSceneLacks) {
    // The two failures differ: "Head Camera" is absent altogether, while "Camera" exists below "UI
    // Root" but has no Camera component. Both have to be reported.
    engine::SceneManager::RegisterScene(
        "Bare", json::parse(R"({"name":"Bare","objects":[
            {"name":"Main Camera","components":[{"type":"Camera"},{"type":"CCamera"}]},
            {"name":"UI Root","children":[{"name":"Camera"}]}]})"));
    ASSERT_TRUE(engine::SceneManager::LoadScene("Bare"));
    // No frame has run yet, so the holder must have done its search by the time the load returns.
    CCamera* holder = CCamera::getInstance();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->MissingCameras(), (std::vector<std::string>{"Head Camera", "Camera"}));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "\"Head Camera\""));
    EXPECT_FALSE(holder->uiGame);  // optional names stay empty
}

TEST_F(StartupDriverTest, CullingMaskSavesOnlyANonZeroMask) {
    Ship({{"packgeType", 1}, {"bundleVersionCode", "1"}, {"bigVersion", 1}});
    StartUp();
    CCamera* holder = CCamera::getInstance();
    engine::Camera* cam = holder->mainCamera.get();
    cam->SetCullingMask(0x13);
    holder->ResetCullingMask();  // nothing saved yet
    // Resetting with nothing saved writes the saved value as it is, which is 0, over the 0x13 set
    // above.
    EXPECT_EQ(cam->GetCullingMask(), 0);
    cam->SetCullingMask(0x13);
    holder->SetCullingMaskNothing();
    EXPECT_EQ(cam->GetCullingMask(), 0);
    holder->SetCullingMaskNothing();  // finds 0, saves nothing
    holder->ResetCullingMask();
    // Had the second SetCullingMaskNothing saved the 0 it found, the mask 0x13 would be lost and
    // this would read 0.
    EXPECT_EQ(cam->GetCullingMask(), 0x13);
}

TEST_F(StartupDriverTest, PerFrameDriverStartsTheFrameAfterItWasAddedAndTicksInOrder) {
    Ship({{"packgeType", 1}, {"bundleVersionCode", "1"}, {"bigVersion", 1}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    // The editor and internal builds go from the settings straight to InitGame.
    Step();  // frame 1: Start -> settings -> InitGame adds the driver
    ASSERT_TRUE(Traced("initLua main"));
    // Remembers where the trace ends, so that the next frame can be compared on its own.
    const size_t added = trace.size();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "net"), 0);
    Step();  // frame 2: the driver starts and ticks
    const std::vector<std::string> frame2(trace.begin() + added, trace.end());
    // Fetching and running use different orders: lua is taken second but runs third, after avatar,
    // because it belongs to the late ticks.
    EXPECT_EQ(frame2, (std::vector<std::string>{"take net", "take lua", "take avatar", "take playerStep",
                                                 "take scene", "net", "avatar", "lua", "playerStep", "scene"}));
    const size_t before = trace.size();
    Step();
    // There are no "take" entries any more: the ticks are fetched once when the driver starts and
    // then reused each frame.
    EXPECT_EQ(std::vector<std::string>(trace.begin() + before, trace.end()),
              (std::vector<std::string>{"net", "avatar", "lua", "playerStep", "scene"}));
    EXPECT_EQ(engine::GameObject::Find("Main Camera")->GetComponents<CUpdatework>().size(), 1u);
}

TEST_F(StartupDriverTest, HoldingEscapeRaisesBackPressedOnceOnRelease) {
    Ship({{"packgeType", 1}, {"bundleVersionCode", "1"}, {"bigVersion", 1}});
    StartUp();
    engine::Input::InjectKeyDown(engine::KeyCode::Escape);
    // Several frames with the key held show that neither the press nor the holding raises the
    // event.
    Step(5);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "backPressed"), 0);
    engine::Input::InjectKeyUp(engine::KeyCode::Escape);
    // The further frames after the release would reveal an event that repeats.
    Step(5);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "backPressed"), 1);
    // Between the avatar tick and the late ticks of that frame.
    auto it = std::find(trace.begin(), trace.end(), "backPressed");
    EXPECT_EQ(*(it - 1), "avatar");
    EXPECT_EQ(*(it + 1), "lua");
}

TEST_F(StartupDriverTest, ReleaseBuildRunsTheWholeChainInsideTheSdkReport) {
    // The two log flags test how booleans are read. "TRUE " is accepted in spite of its capitals
    // and trailing space, so IsActive ends up true. The number 1 is refused with an error, and
    // IsActiveHttp stays false.
    Ship({{"packgeType", 4}, {"bundleVersionCode", "7"}, {"bigVersion", 3}, {"hotfix_flag", false},
          {"debug_log_local", "TRUE "}, {"debug_log_https", 1}});
    StartUp();
    EXPECT_TRUE(log.InOrder({"CMainwork.Awake", "CMainwork.Start", "GameData.Init", "CMainwork.LoadFileFinish",
                             "CMainwork.InitSDK", "CMainwork.CheckHotfix",
                             "local bundleVersionCode : 7, streaming bundleVersionCode : 7",
                             "local big version: 3, streaming big version: 3", "CMainwork.CopyFinish",
                             "CMainwork.InitGame"}))
        << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "is not true or false"));  // "1" is no boolean
    EXPECT_TRUE(DB::IsActive);
    EXPECT_FALSE(DB::IsActiveHttp);
    std::vector<std::string> calls;
    // Per-frame entries depend on how many frames ran, so they are filtered out and just the
    // one-time calls are compared. Finding "take" at position 0 is a prefix test.
    for (const std::string& t : trace)
        if (t.rfind("take", 0) != 0 && t != "net" && t != "lua" && t != "avatar" && t != "playerStep" && t != "scene")
            calls.push_back(t);
    EXPECT_EQ(calls, (std::vector<std::string>{"initBufferPool", "getShieldPush", "ensureSdkCallback", "initSdk",
                                               "startCopy", "get CNetMonitor", "get CAvatarManager",
                                               "get CPlayerStep", "get CLoaderManager", "get CBattleManager",
                                               "get CMonUIManager", "get CSoundsManager", "get CRayCastManager",
                                               "initLua main"}));
    // Follows from the getShieldPush recorder, which answers false.
    EXPECT_FALSE(GlobalPath::isOpenPush);
    EXPECT_TRUE(GlobalPath::isInitedGame);
    EXPECT_TRUE(fs::is_directory(GlobalPath::PATH_LUA()));
    EXPECT_TRUE(fs::is_directory(GlobalPath::PATH_ASSETBUNDLE()));
    // Points in the order they were marked: 20 only after the chain ran inside Init.
    std::vector<int> points;
    // The order of the points can be read here only because the settings object lists its keys in
    // the order they were inserted.
    for (auto& [key, value] : GameData::m_gameData->items())
        if (key.find("_step_") != std::string::npos) points.push_back(value.get<int>());
    EXPECT_EQ(points, (std::vector<int>{10, 40, 20}));
    // The scheduler was made before first use, on the main camera.
    ASSERT_NE(TimeManager::Instance(), nullptr);
    EXPECT_EQ(TimeManager::Instance()->GetGameObject()->GetName(), "Main Camera");
}

TEST_F(StartupDriverTest, BranchesByEditorPackageTypeAndExternalTest) {
    // The four flags say which optional steps must have run: SDK initialisation, the hot-update
    // check, the copy and the unzip.
    struct Case {
        const char* what;
        engine::RuntimePlatform platform;
        json settings;
        bool sdk, check, copy, unzip;
    };
    // The editor skips all four steps even with release type 4, and so do type 2 and a missing
    // type. An external test leaves out just the SDK and still checks and copies. On iOS, type 6
    // copies and type 5 does not. Windows type 7 unzips and does not copy.
    const std::vector<Case> cases = {
        {"editor, release type", engine::RuntimePlatform::WindowsEditor, {{"packgeType", 4}}, false, false, false,
         false},
        {"internal type 2", engine::RuntimePlatform::Android, {{"packgeType", 2}}, false, false, false, false},
        {"missing type", engine::RuntimePlatform::Android, json::object(), false, false, false, false},
        {"external test", engine::RuntimePlatform::Android, {{"packgeType", 5}, {"external_test", "1"}}, false,
         true, true, false},
        {"iOS type 6", engine::RuntimePlatform::IPhonePlayer, {{"packgeType", 6}}, true, true, true, false},
        {"iOS type 5", engine::RuntimePlatform::IPhonePlayer, {{"packgeType", 5}}, true, true, false, false},
        {"Windows type 7", engine::RuntimePlatform::WindowsPlayer, {{"packgeType", 7}}, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // Set after Fresh, whose SetUp puts the platform back to Android.
        engine::Application::SetPlatform(c.platform);
        json settings = c.settings;
        // Equal version keys in each case keep version changes from affecting the branch under
        // test.
        settings["bundleVersionCode"] = "1";
        settings["bigVersion"] = 1;
        Ship(settings);
        StartUp();
        EXPECT_EQ(Traced("initSdk"), c.sdk);
        EXPECT_EQ(log.Contains("CMainwork.CheckHotfix"), c.check);
        EXPECT_EQ(Traced("startCopy"), c.copy);
        EXPECT_EQ(Traced("checkUnzip"), c.unzip);
        // Whatever steps are skipped, each branch has to end in InitGame.
        EXPECT_TRUE(Traced("initLua main"));
        EXPECT_TRUE(GameData::getInstance()->GetLocalValue(CSendPoint::MarkKey(10)));
        EXPECT_TRUE(GameData::getInstance()->GetLocalValue(CSendPoint::MarkKey(40)));
        // Points 10 and 40 are marked on each path, but 20 belongs to the SDK step and must be
        // missing where that step is skipped.
        EXPECT_EQ(GameData::getInstance()->GetLocalValue(CSendPoint::MarkKey(20)).has_value(), c.sdk);
    }
}

TEST_F(StartupDriverTest, HotUpdateReportsDriveTheLoadingBarThenInitGame) {
    // The callback is kept outside the slot so that the test can play the update service after
    // StartUp has returned and send reports one at a time.
    EVENT_ELEMENT_HOTFIX_PROGRESS progress;
    StartupServices::Get().beginHotfix = [&](const EVENT_ELEMENT_HOTFIX_PROGRESS& p,
                                             const EVENT_ELEMENT_HOTFIX_ERROR&) {
        trace.push_back("beginHotfix");
        progress = p;
    };
    Ship({{"packgeType", 4}, {"external_test", "1"}, {"hotfix_flag", true}, {"bundleVersionCode", "1"},
          {"bigVersion", 1}});
    StartUp();
    ASSERT_TRUE(Traced("beginHotfix"));
    // The game must not start while the update is still running.
    EXPECT_FALSE(Traced("initLua main"));
    trace.clear();
    // The first report creates the bar. With a total of 0 there is no count to show, so the
    // progress stays 0.3 and the tip has no numbers.
    progress(0.3f, 0, 0, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"createLoadSlider ui_loadSlider", "loopTexture",
                                               "progress " + std::to_string(0.3f), "tips 资源热更中"}));
    trace.clear();
    // With counts given, the shown progress is 0.225, the mean of 0.2 and 50/200 = 0.25. The bar
    // exists by now, so it is not created again.
    progress(0.2f, 2048, 50, 200);
    EXPECT_EQ(trace, (std::vector<std::string>{"progress " + std::to_string(0.225f), "tips 资源热更中 (50/200)"}));
    EXPECT_TRUE(log.Contains("HotfixProgress progress: 0.225, speed: 2048, hasCount: 50, totalCount: 200"));
    trace.clear();
    // Full progress with 1 of 1 files ends the update: the bar closes without another progress
    // entry and InitGame follows.
    progress(1, 0, 1, 1);
    EXPECT_EQ(trace.front(), "closeLoadSlider");
    EXPECT_TRUE(Traced("initLua main"));
}

TEST_F(StartupDriverTest, HotUpdateErrorIsLoggedAndStartUpGoesOn) {
    // Both reports arrive before the slot returns, so the driver has to cope with an error while
    // it is still inside the call that began the update.
    StartupServices::Get().beginHotfix = [&](const EVENT_ELEMENT_HOTFIX_PROGRESS& p,
                                             const EVENT_ELEMENT_HOTFIX_ERROR& e) {
        p(0.5f, 0, 1, 2);  // the bar is shown
        e(HotfixError::HotfixDataError);
    };
    Ship({{"packgeType", 4}, {"external_test", "1"}, {"hotfix_flag", true}, {"bundleVersionCode", "1"},
          {"bigVersion", 1}});
    StartUp();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "热更错误：HotfixDataError"));
    EXPECT_TRUE(log.InOrder({"热更错误：HotfixDataError", "CMainwork.InitGame"}));
    // An error must close the bar as well, or it would stay on screen over the started game.
    EXPECT_TRUE(Traced("closeLoadSlider"));
    EXPECT_TRUE(Traced("initLua main"));
}

TEST_F(StartupDriverTest, VersionChangesDeleteWhatTheyShould) {
    // wipesAll means that the whole writable folder is emptied, and wipesDownloads that just the
    // lua and assets folders go.
    struct Case {
        const char* what;
        json local;
        bool wipesAll, wipesDownloads;
    };
    const json shipped = {{"packgeType", 4}, {"external_test", "1"}, {"bundleVersionCode", 5}, {"bigVersion", 3}};
    // The build code is compared as text, so 5 and "5" are equal, while "4" against 5 wipes
    // everything. A big version of 2 against 3 removes the downloads, and "3.5" is no integer and
    // is treated like a changed version.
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
        // The local file starts as a copy of the shipped settings and takes over the keys of the
        // case, so nothing but the intended version differs.
        json local = shipped;
        for (auto& [k, v] : c.local.items()) local[k] = v;
        local["copyStreamingToLocal"] = 1;
        // Ship adds this key to its own copy of the settings, not to shipped, so the local file
        // needs it separately to keep the log lines.
        local["debug_log_local"] = true;
        local["only_local"] = "kept unless replaced";
        WriteLocal(local);
        // One marker file in each download folder and one outside them tell the two kinds of
        // deletion apart.
        writable.Write("lua/ui/login.lua", "x");
        writable.Write("assets/a.ab", "x");
        writable.Write("other/keep.txt", "x");
        StartUp();
        // Even after a full wipe the writable folder itself must be there again for the rest of
        // start-up.
        EXPECT_TRUE(fs::is_directory(writable.Path()));
        EXPECT_EQ(writable.Exists("other/keep.txt"), !c.wipesAll);
        EXPECT_EQ(writable.Exists("lua/ui/login.lua"), !c.wipesAll && !c.wipesDownloads);
        EXPECT_EQ(writable.Exists("assets/a.ab"), !c.wipesAll && !c.wipesDownloads);
        const bool replaced = c.wipesAll || c.wipesDownloads;
        // The local settings became the shipped ones: local-only keys are gone.
        EXPECT_EQ(GameData::getInstance()->GetLocalValue("only_local").has_value(), !replaced);
        EXPECT_EQ(GameData::getInstance()->GetLocalValue("copyStreamingToLocal").has_value(), !replaced);
        // The newline closes the path, so the deletion of a folder below it does not match.
        EXPECT_EQ(log.Contains("Log: Delete " + GlobalPath::PATH_PERSISIONTENTDATA() + "\n"), c.wipesAll);
        EXPECT_TRUE(Traced("initLua main"));  // start-up went on in every case
    }
}

TEST_F(StartupDriverTest, DriverReachedAfterItsObjectDiedDoesNotStartOver) {
    Ship({{"packgeType", 1}, {"bundleVersionCode", "1"}, {"bigVersion", 1}});
    StartUp();
    engine::GameObject* cam = engine::GameObject::Find("Main Camera").get();
    // Destroys just the driver component; the camera object stays in the scene.
    engine::GameObject::DestroyImmediate(cam->GetComponent<CMainwork>());
    log.Clear();
    trace.clear();
    CMainwork* host = CMainwork::getInstance();
    ASSERT_NE(host, nullptr);
    // getInstance makes a replacement that is marked as a mere host for tasks. The second call has
    // to return the same one and not add another.
    EXPECT_TRUE(host->IsTaskHostOnly());
    EXPECT_EQ(CMainwork::getInstance(), host);
    // A new component would run its Start in the coming frames, so without these frames the checks
    // below would prove nothing.
    Step(3);
    EXPECT_FALSE(log.Contains("CMainwork.Start"));
    EXPECT_FALSE(log.Contains("GameData.Init"));
    EXPECT_FALSE(Traced("initLua main"));
    EXPECT_FALSE(Traced("initBufferPool"));
}

TEST_F(StartupDriverTest, SecondSdkInitialisationInOneProcessStillReachesInitGame) {
    StartupServices& s = StartupServices::Get();
    // With the SDK already initialised, the driver has to skip initSdk and move on to CheckHotfix
    // itself.
    s.sdkInitialised = [] { return true; };
    s.initSdk = [this] { trace.push_back("initSdk"); };  // would never report
    Ship({{"packgeType", 4}, {"bundleVersionCode", "1"}, {"bigVersion", 1}});
    StartUp();
    EXPECT_FALSE(Traced("initSdk"));
    EXPECT_TRUE(log.InOrder({"CMainwork.InitSDK", "CMainwork.CheckHotfix", "CMainwork.InitGame"}));
    EXPECT_TRUE(Traced("initLua main"));
}

TEST_F(StartupDriverTest, ReLoginGoesFromTheSdkStepStraightToInitGame) {
    // Set after SetUp, which resets GlobalPath, and before the scene load that reads it.
    GlobalPath::isReLogin = true;
    Ship({{"packgeType", 4}, {"bundleVersionCode", "1"}, {"bigVersion", 1}});
    StartUp();
    EXPECT_TRUE(Traced("ensureSdkCallback"));
    EXPECT_FALSE(Traced("initSdk"));
    EXPECT_FALSE(log.Contains("CMainwork.CheckHotfix"));
    EXPECT_TRUE(Traced("initLua main"));
    // The flag is used up by this start, so the next one takes the normal path again.
    EXPECT_FALSE(GlobalPath::isReLogin);
}

TEST_F(StartupDriverTest, ApplicationHooks) {
    Ship({{"packgeType", 1}, {"bundleVersionCode", "1"}, {"bigVersion", 1}});
    StartUp();
    int released = 0;
    bool wantsToQuit = true;
    StartupServices::Get().releaseNetMonitor = [&] { ++released; };
    StartupServices::Get().isWantsToQuit = [&] { return wantsToQuit; };
    engine::Application::SetPause(true);
    EXPECT_TRUE(GlobalPath::isBackground);
    engine::Application::SetPause(false);
    EXPECT_FALSE(GlobalPath::isBackground);
    // Called directly, so that the quit hook can be tried twice in one process: nothing is
    // released while isWantsToQuit answers true, and the net monitor is released once when it
    // answers false.
    CMainwork::getInstance()->OnApplicationQuit();
    EXPECT_EQ(released, 0);  // the PC window is asking first
    wantsToQuit = false;
    CMainwork::getInstance()->OnApplicationQuit();
    EXPECT_EQ(released, 1);
    // These three engine settings are left behind by start-up, not set by this test.
    EXPECT_EQ(engine::Application::GetTargetFrameRate(), 30);
    EXPECT_EQ(engine::Screen::GetSleepTimeout(), engine::Screen::NeverSleep);
    EXPECT_TRUE(engine::Application::GetRunInBackground());
}

TEST_F(StartupDriverTest, AndroidDesignResolution) {
    struct Case {
        int width, height, grade;
        std::vector<std::pair<int, int>> applied;  // on successive calls
    };
    // The width follows from the reduced height and then moves by one: 2400 * 900 / 1080 = 2000
    // becomes 2001, and later calls alternate between 2000 and 2001. In the second case 2340 * 810
    // / 1080 = 1755 becomes 1754. A 1280x720 screen is left alone at grade 1 but set to 1281x720
    // at grade 3.
    const std::vector<Case> cases = {
        {2400, 1080, 1, {{2001, 900}, {2000, 900}, {2001, 900}}},
        {2340, 1080, 2, {{1754, 810}}},
        {2048, 1536, 1, {{1601, 1200}}},
        {1280, 720, 1, {}},
        {1280, 720, 3, {{1281, 720}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The scaled size is kept in statics, so without a reset the previous case would influence
        // this one.
        CMainwork::ResetForTests();
        engine::Screen::SetCurrentResolution({c.width, c.height, 60});
        std::vector<std::pair<int, int>> applied;
        StartupServices::Get().phoneGrade = [&] { return c.grade; };
        StartupServices::Get().setResolution = [&](int32_t w, int32_t h, bool full, int32_t hz) {
            EXPECT_TRUE(full);
            // The refresh rate asked for is 30, although the screen above reports 60.
            EXPECT_EQ(hz, 30);
            applied.emplace_back(w, h);
        };
        // At least two calls are made, so a case that expects no change also shows that a repeated
        // call does nothing.
        for (size_t i = 0; i < std::max<size_t>(c.applied.size(), 2); ++i) CMainwork::SetDesignContentScale();
        if (c.applied.empty()) {
            EXPECT_TRUE(applied.empty());
            EXPECT_EQ(CMainwork::scaleWidth, 0);
        } else {
            // Drops the results of extra calls. If there were too few, resize fills up with 0x0
            // entries and the comparison fails.
            applied.resize(c.applied.size());
            EXPECT_EQ(applied, c.applied);
        }
    }
    // Other platforms: nothing.
    CMainwork::ResetForTests();
    // The reset above puts scaleWidth back to 0, so a value other than 0 below could only come
    // from the call on Windows.
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    CMainwork::SetDesignContentScale();
    EXPECT_EQ(CMainwork::scaleWidth, 0);
}

}  // namespace
