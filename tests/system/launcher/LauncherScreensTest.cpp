// The loading bar, the launcher screens and the first-run unpacking's
// once-per-installation flag.

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "support/EngineHarness.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/scheduler/TimeManager.h"
#include "system/launcher/CCopyStreamingToLocal.h"
#include "system/launcher/CLoadSlider.h"
#include "system/launcher/CLoginManager.h"
#include "system/launcher/CUnzipStreamingAssets.h"

namespace {

// Puts the launcher's singletons through their calls and checks what they leave in their own
// fields, the log and the local settings. They live as long as the process, so the fixture resets
// what they share before each test and then creates the camera and mask objects. The bar is driven
// by Step, which advances frame time, so timers and easing can be checked to the frame. The
// unpacking tests instead follow one completion callback and the flag stored under each unpacker's
// key.
class LauncherScreensTest : public support::EngineHarness {
protected:
    // The order matters: the base sets up log and resources first, the resets drop what an earlier
    // test left, and data_game.json is written before Init. A bar still open from an earlier test
    // would make CreateLoadSliderUI return false.
    void SetUp() override {
        support::EngineHarness::SetUp();
        log.SetQuiet(true);
        DB::ResetForTests();
        GameData::ResetForTests();
        GlobalPath::ResetForTests();
        CLoadSlider::Instance()->CloseLoadSliderUI();
        resources.Write("txt/data_game.json", R"({"debug_log_local": true})");
        GameData::getInstance()->Init();
        camera = engine::GameObject::Create("Main Camera");
        mask = engine::GameObject::Create("Container_Mask");
    }
    engine::Ref<engine::GameObject> camera, mask;
};

TEST_F(LauncherScreensTest, LoadingBarLivesUnderTheMaskAndCyclesItsTextures) {
    CLoadSlider* bar = CLoadSlider::Instance();
    EXPECT_FALSE(bar->CreateLoadSliderUI(""));
    ASSERT_TRUE(bar->CreateLoadSliderUI("ui_loadSlider"));
    EXPECT_FALSE(bar->CreateLoadSliderUI("ui_loadSlider"));  // already shown
    EXPECT_TRUE(bar->Exists());
    EXPECT_EQ(bar->m_view->GetParentObject(), mask.get());
    bar->SetLoopPlayTexture();
    // Each call is one frame of 3 seconds, a whole timer period, so two calls give two texture
    // steps.
    Step(1, 3.0f);
    Step(1, 3.0f);
    EXPECT_EQ(bar->m_textureIndex, 2);  // one step every 3 seconds
    // The bar eases towards its target; 1 fills it at once.
    bar->m_uiLoadProgress->updateProgress(0.5f);
    // A single frame of 1/30 second must move the bar off 0 without carrying it all the way to
    // 0.5.
    Step(1, 1.0f / 30);
    const float eased = bar->m_uiLoadProgress->GetValue();
    EXPECT_GT(eased, 0.0f);
    EXPECT_LT(eased, 0.5f);
    bar->m_uiLoadProgress->updateProgress(1.0f);
    EXPECT_EQ(bar->m_uiLoadProgress->GetValue(), 1.0f);
    // Copied before the close, so the old id can still be tried against TimeManager afterwards.
    const int timer = bar->m_timerId;
    bar->CloseLoadSliderUI();
    EXPECT_FALSE(bar->Exists());
    EXPECT_FALSE(TimeManager::RemoveSchedule(timer));  // the close removed it
    // One more full period: a timer still running would take the index from 2 to 3.
    Step(1, 3.0f);
    EXPECT_EQ(bar->m_textureIndex, 2);
}

TEST_F(LauncherScreensTest, ErrorAlertCallsItsCallbackOnTheClick) {
    CLoginManager* screens = CLoginManager::getInstance();
    ASSERT_TRUE(screens->m_trans);
    EXPECT_EQ(screens->m_trans->GetName(), "ui_trans");
    int clicked = 0;
    screens->ShowAlertUIError("broken", "确定", [&] { ++clicked; });
    ASSERT_TRUE(screens->m_alert);
    EXPECT_EQ(screens->m_alert->GetName(), "ui_sure_alertWin_com_err");
    // The first click runs the callback and drops the alert, so the second finds nothing to press
    // and the count stays at 1.
    screens->ClickAlert();
    screens->ClickAlert();
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(screens->m_alert);
}

TEST_F(LauncherScreensTest, FirstRunUnpackingRunsOncePerInstallation) {
    for (const char* key : {"copyStreamingToLocal", "unzipStreamingAssets"}) {
        SCOPED_TRACE(key);
        int done = 0;
        // Adds the value it is handed instead of counting calls, so done shows that the callback
        // ran and that the argument 2 reached it: 0, then 2, then 4.
        EVENT_ELEMENT cb = [&](const script::Value& v) { done += static_cast<int>(v.AsInteger()); };
        auto run = [&] {
            if (std::string(key) == "copyStreamingToLocal")
                CCopyStreamingToLocal::GetInstance()->StartCopy(cb, 2);
            else
                CUnzipStreamingAssets::GetInstance()->CheckUnzip(cb, 2);
        };
        run();  // nothing shipped: logged, flagged, completed at once
        EXPECT_EQ(done, 2);
        EXPECT_EQ(GameData::getInstance()->GetLocalValue(key), "1");
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "error : 首包资源为空"));
        // Emptied so that the check after the second run sees that run's lines alone.
        log.Clear();
        run();  // flagged: straight to the callback
        EXPECT_EQ(done, 4);
        EXPECT_FALSE(log.Contains("首包资源解压完毕!"));
    }
    EXPECT_FALSE(CCopyStreamingToLocal::GetInstance()->GetEnabled());
}

TEST_F(LauncherScreensTest, WindowsUnpackingUnzipsInPlaceAndDeletesTheArchive) {
    // The archive lies in assets/sub and holds x/1.txt, yet the file is expected at
    // assets/x/1.txt: entries unpack relative to assets, not to the archive's own folder. The echo
    // adds the newline that the later comparison includes.
    ASSERT_EQ(std::system(("mkdir -p " + readonly.File("assets/sub") + " && cd " + resources.Path() +
                           " && mkdir -p z/x && echo one > z/x/1.txt && cd z && zip -q -r " +
                           readonly.File("assets/sub/a.zip") + " x")
                              .c_str()),
              0);
    int done = 0;
    CUnzipStreamingAssets::GetInstance()->CheckUnzip([&](const script::Value&) { ++done; }, {});
    // The bar must be up as soon as CheckUnzip returns, and gone once the callback has run.
    EXPECT_TRUE(CLoadSlider::Instance()->Exists());
    ASSERT_TRUE(StepUntilReal([&] { return done == 1; }));
    EXPECT_EQ(readonly.Read("assets/x/1.txt"), "one\n");
    EXPECT_FALSE(readonly.Exists("assets/sub/a.zip"));
    EXPECT_FALSE(CLoadSlider::Instance()->Exists());
    EXPECT_EQ(GameData::getInstance()->GetLocalValue("unzipStreamingAssets"), "1");
}

}  // namespace
