// The real start-up on the demo's first scene with every subsystem: one
// trace per path, and the restart.

#include "system/startup/StartupFixture.h"

namespace {

using namespace startuptest;
using StartupTraceTest = StartupFixture;

// Starts as an Android build, the platform the fixture sets, with the hot update switched off. It
// pins the whole chain from Awake to the script's main, then checks what that start-up leaves
// behind.
TEST_F(StartupTraceTest, ReleaseBuildWithoutWaits) {
    Ship({{"packgeType", 4}, {"hotfix_flag", false}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    ASSERT_TRUE(RunUntilMain()) << log.Dump();
    // InOrder checks the sequence, so a step that still happens but moves ahead of an earlier one
    // fails here. The dump shows the log actually recorded.
    EXPECT_TRUE(log.InOrder({"CMainwork.Awake", "CMainwork.Start", "GameData.Init", "CMainwork.LoadFileFinish",
                             "CMainwork.InitSDK", "ServerConfig isInit", "SDKInterface Create and Init done!",
                             "ZebSDKCallback.OnInitSuc", "CMainwork.CheckHotfix", "error : 首包资源为空",
                             "首包资源解压完毕!", "CMainwork.CopyFinish", "CMainwork.InitGame", "[test] main"}))
        << log.Dump();
    // The whole vector is compared, so a missing, extra or reordered point fails.
    EXPECT_EQ(Points(), (std::vector<int>{10, 25, 40, 20}));
    // The expected values come from the fixture's configuration line "false quila chan 77": the
    // third field is the channel and the fourth the market, held as the number 77 but reported by
    // the SDK interface as the text "77".
    EXPECT_EQ(ServerConfig::m_channel, "chan");
    EXPECT_EQ(ServerConfig::m_market, 77);
    EXPECT_EQ(ZebSDKInterface::Instance()->GetChannelID(), "77");
    EXPECT_EQ(CCopyStreamingToLocal::m_instance->startCount, 1);
    EXPECT_EQ(GameData::getInstance()->GetLocalValue("copyStreamingToLocal"), "1");
    // CheckHotfix is in the trace above, yet with hotfix_flag false it must not lead to an update
    // request.
    EXPECT_EQ(log.Count("开始热更请求"), 0);
    EXPECT_TRUE(GlobalPath::isInitedGame);
    // The managers live on the main camera; the per-frame driver ticks them.
    engine::GameObject* cam = engine::GameObject::Find("Main Camera").get();
    // An assertion rather than an expectation, because the component lookups below dereference the
    // pointer.
    ASSERT_NE(cam, nullptr);
    for (bool present :
         {static_cast<bool>(cam->GetComponent<CNetMonitor>()), static_cast<bool>(cam->GetComponent<CLuaManager>()),
          static_cast<bool>(cam->GetComponent<CPlayerStep>()), static_cast<bool>(cam->GetComponent<CUpdatework>()),
          static_cast<bool>(CAvatarManager::g_instance)})
        EXPECT_TRUE(present);
    // Exact differences are used because start-up has already run a varying number of frames.
    // Three steps must add exactly three updates, so a manager ticked twice per frame would show
    // up as 6.
    const int before = CPlayerStep::g_instance->updateCount;
    const int avatarsBefore = CAvatarManager::g_instance->updateCount;
    Step(3);
    EXPECT_EQ(CPlayerStep::g_instance->updateCount, before + 3);
    EXPECT_EQ(CAvatarManager::g_instance->updateCount, avatarsBefore + 3);
}

TEST_F(StartupTraceTest, HotUpdateOnWithTheFirstRunArchive) {
    // One shipped archive in the first-package list.
    fs::create_directories(readonly.File("assets"));
    // The archive is built from inside z, so its entry is ui/a.txt without the z prefix; that is
    // why it is later found at assets/ui/a.txt. The commands are joined with &&, so a result of 0
    // means each one succeeded, including the zip tool being available.
    ASSERT_EQ(
        std::system(("cd " + resources.Path() + " && mkdir -p z/ui && echo hi > z/ui/a.txt && cd z && zip -q -r " +
                     readonly.File("assets/first.zip") + " ui")
                        .c_str()),
        0);
    // Each line gives a name and an extension, so "first|.zip" matches the archive just built. The
    // test creates no file for the "other" entry, and the start-up must still get through
    // unpacking.
    resources.Write("txt/list_asset_first.txt", "first|.zip\nother|.ab\n");
    // The 5 in the version line matches the directory 5 under which the peer's files are written.
    // The 3 after b.lua is the length of "new" and returns in the trace as totalCount: 3.
    Ship(HotfixPeer("1|1KB|5|1||1", "b.lua|3\n", {{"b.lua", "new"}}));
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    // The update is served by a separate process, so this waits on the wall clock, up to 20
    // seconds, while still stepping frames.
    ASSERT_TRUE(RunReal([&] { return Mains() >= 1; })) << log.Dump();
    EXPECT_TRUE(
        log.InOrder({"CMainwork.LoadFileFinish", "CMainwork.CheckHotfix", "首包资源解压完毕!", "CMainwork.CopyFinish",
                     "开始热更请求", "HotfixProgress progress: 0, speed: 0, hasCount: 0, totalCount: 3",
                     "CMainwork.InitGame", "[test] main"}))
        << log.Dump();
    EXPECT_FALSE(log.Contains("CMainwork.InitSDK"));  // external test: no SDK
    EXPECT_EQ(log.Count("开始热更请求"), 1);
    EXPECT_EQ(writable.Read("lua/b.lua"), "new");
    EXPECT_EQ(writable.Read("assets/ui/a.txt"), "hi\n");
    EXPECT_FALSE(CLoadSlider::Instance()->Exists());  // closed by the final report
    EXPECT_EQ(CLoadSlider::Instance()->m_timerId, 0);
    EXPECT_EQ(Points(), (std::vector<int>{10, 30, 31, 35, 40}));
}

TEST_F(StartupTraceTest, EditorGoesFromTheSettingsStraightToInitGame) {
    // Replaces the Android platform chosen in SetUp, so it has to come before the scene loads.
    // hotfix_flag stays true below to show that the editor skips the update even when the settings
    // ask for it.
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    Ship({{"packgeType", 4}, {"hotfix_flag", true}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    ASSERT_TRUE(RunUntilMain()) << log.Dump();
    EXPECT_TRUE(log.InOrder({"CMainwork.LoadFileFinish", "CMainwork.InitGame", "[test] main"}));
    for (const char* absent :
         {"CMainwork.InitSDK", "CMainwork.CheckHotfix", "开始热更请求", "SDKInterfaceAndroid.Init()"})
        EXPECT_FALSE(log.Contains(absent)) << absent;
    EXPECT_EQ(Points(), (std::vector<int>{10, 40}));
}

TEST_F(StartupTraceTest, EscapeReleaseReachesTheScripts) {
    Ship({{"packgeType", 1}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    ASSERT_TRUE(RunUntilMain());
    // Press and release are separated by frames so that each is seen by an update. The single
    // count below proves that holding the key for several frames does not repeat the callback.
    engine::Input::InjectKeyDown(engine::Key::Escape);
    Step(3);
    engine::Input::InjectKeyUp(engine::Key::Escape);
    Step(3);
    EXPECT_EQ(log.Count("[test] back pressed"), 1);
}

TEST_F(StartupTraceTest, RestartWithReLoginStartsAgainWithoutTheSdk) {
    Ship({{"packgeType", 4}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    ASSERT_TRUE(RunUntilMain());
    // These references are taken before the restart to compare old objects with new. A reference
    // tests false once its object is destroyed, while raw() still gives the old pointer for the
    // comparisons.
    engine::Ref<CCamera> firstHolder(CCamera::getInstance());
    engine::Ref<engine::GameObject> firstCamera = engine::GameObject::Find("Main Camera");
    engine::Ref<CLuaManager> firstLua = CLuaManager::g_instance;
    engine::Ref<CNetMonitor> firstNet = CNetMonitor::g_instance;
    NotificationManager::Instance()->Register(3, "t", "remind", "08:30", false);
    GameData::getInstance()->Save("from_the_first_run", 1);

    // Must be set before Login loads, since the restart reads it to choose its path. The run
    // clears it again, as checked near the end.
    GlobalPath::isReLogin = true;
    ASSERT_TRUE(engine::SceneManager::LoadScene("Login"));
    // The log keeps the first run's entries, so waiting for one main would return at once; two
    // means the second start-up has finished.
    ASSERT_TRUE(RunUntilMain(2)) << log.Dump();

    // The restart cancelled the notification registered in the first run.
    const auto cancelled =
        host::RecordingNativeBridge::Default().CallsOf("com.example.localpush.AlarmReceiver.Unregister");
    // Guards the indexing below. The 3 expected there is the id passed to Register in the first
    // run.
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(std::get<int32_t>(cancelled[0].args.at(0)), 3);
    EXPECT_FALSE(firstCamera);  // destroyed, and the holder refilled with the new one
    ASSERT_NE(CCamera::getInstance(), nullptr);
    EXPECT_NE(CCamera::getInstance(), firstHolder.raw());
    engine::Ref<engine::GameObject> camera = engine::GameObject::Find("Main Camera");
    ASSERT_TRUE(camera);
    // Exactly one driver: a second on the same camera would tick the managers twice per frame.
    EXPECT_EQ(camera->GetComponents<CUpdatework>().size(), 1u);
    EXPECT_FALSE(firstLua);
    ASSERT_TRUE(CLuaManager::g_instance);
    EXPECT_NE(CLuaManager::g_instance.get(), firstLua.raw());
    EXPECT_TRUE(CLuaManager::g_instance->IsRunning());
    ASSERT_NE(firstNet.raw(), nullptr);
    EXPECT_TRUE(firstNet.raw()->IsReleased());  // released before its object went
    EXPECT_NE(CNetMonitor::g_instance.get(), firstNet.raw());
    EXPECT_EQ(log.Count("GameData.Init"), 2);  // the settings read again
    // Saved as the number 1 and read back as text. It shows that reading the settings again keeps
    // locally saved values.
    EXPECT_EQ(GameData::getInstance()->GetLocalValue("from_the_first_run"), "1");
    EXPECT_TRUE(SDKPlatform::isInit);
    EXPECT_EQ(log.Count("SDKInterfaceAndroid.Init()"), 1);  // the re-login skips the SDK
    // The one entry belongs to the first run, so the re-login also bypasses the hot update check.
    EXPECT_EQ(log.Count("CMainwork.CheckHotfix"), 1);
    EXPECT_FALSE(GlobalPath::isReLogin);
    // The restart entry comes first, so the steps after it must belong to the second run. InitSDK
    // is still entered there, although the SDK's own Init was counted only once.
    EXPECT_TRUE(log.InOrder({"CLogin.Restart", "CMainwork.Awake", "CMainwork.InitSDK", "CMainwork.InitGame"}));
}

// The counterpart of the re-login case: with the flag left false the second run does go through
// CheckHotfix again, but must get there without another OnInitSuc, which is reported just once.
TEST_F(StartupTraceTest, RestartWithoutReLoginDoesNotWaitForASecondSdkReport) {
    Ship({{"packgeType", 4}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    ASSERT_TRUE(RunUntilMain());
    ASSERT_TRUE(engine::SceneManager::LoadScene("Login"));
    ASSERT_TRUE(RunUntilMain(2)) << log.Dump();
    EXPECT_EQ(log.Count("ZebSDKCallback.OnInitSuc"), 1);
    EXPECT_EQ(log.Count("CMainwork.CheckHotfix"), 2);
    EXPECT_EQ(log.Count("CMainwork.InitGame"), 2);
}

TEST_F(StartupTraceTest, ScriptsScheduleThroughTheExports) {
    // Overwrites the main script written by SetUp, so it must happen before the scene loads. The
    // "[test] main" line has to stay, because RunUntilMain counts it.
    resources.Write("luaScript/main.lua", R"(
function main()
    DB.Log("[test] main")
    local ids = {}
    ids[1] = TimeManager.RunAfterFrame(2, function(a) DB.Log("[test] after frames " .. a) end, "x")
    ids[2] = TimeManager.ScheduleTime(0, 0, 1, function() DB.Log("[test] never") end, nil)
    ids[3] = TimeManager.RunTimeEvery(1, function(a) DB.Log("[test] every " .. tostring(a)) end, nil)
    DB.Log("[test] ids " .. table.concat({ids[1], ids[2], ids[3]}, ","))
    DB.Log("[test] removed " .. tostring(TimeManager.RemoveSchedule(ids[3])) .. " " ..
           tostring(TimeManager.RemoveSchedule(0)))
    local ok, err = pcall(TimeManager.GetServerTime)
    DB.Log("[test] server time " .. tostring(ok))
end)");
    Ship({{"packgeType", 1}});
    ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
    ASSERT_TRUE(RunUntilMain()) << log.Dump();
    // Gives the two-frame callback time to fire, with frames to spare to reveal a second call.
    Step(5);
    // A past start without fixTime is refused (0); the ids go on counting.
    EXPECT_TRUE(log.Contains("[test] ids 1,0,2")) << log.Dump();
    // The true is for the live repeating schedule with id 2, the false for id 0, the value a
    // refused schedule returns.
    EXPECT_TRUE(log.Contains("[test] removed true false"));
    EXPECT_EQ(log.Count("[test] every nil"), 1);  // at once, then removed
    // The "x" given at scheduling comes back as the callback's argument, and the callback runs
    // only once.
    EXPECT_EQ(log.Count("[test] after frames x"), 1);
    EXPECT_FALSE(log.Contains("[test] never"));
    // globalValue.GetServerTime is missing: the failure reaches the script as an error.
    EXPECT_TRUE(log.Contains("[test] server time false"));
}

}  // namespace
