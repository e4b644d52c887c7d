// Local notifications through the receiver class, at a local time of day
// with the zone and the clock fixed; and the notch viewport on an iPhone.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "engine/Camera.h"
#include "engine/Screen.h"
#include "system/core/util/UtilTime.h"
#include "system/platform/IOSRect.h"
#include "system/platform/PlatformFixture.h"

namespace {

using platformtest::PlatformFixture;
constexpr const char* kReceiver = "com.example.localpush.AlarmReceiver";

class NotificationTest : public PlatformFixture {
protected:
    // TZ belongs to the whole process and tzset makes the C library reread it, so TearDown has to
    // undo both.
    void SetUp() override {
        PlatformFixture::SetUp();
        setenv("TZ", "Asia/Shanghai", 1);  // UTC+8, no daylight saving
        tzset();
    }
    void TearDown() override {
        UtilTime::SetClock(nullptr);
        unsetenv("TZ");
        tzset();
        PlatformFixture::TearDown();
    }
    // The clock at a local time of 2026-03-01 in Shanghai.
    static void LocalNowIs(int hour, int minute, int second) {
        const int64_t utc = 1772323200 /* 2026-03-01 00:00 UTC */ + (hour - 8) * 3600 + minute * 60 + second;
        UtilTime::SetClock([utc] { return std::chrono::system_clock::time_point(std::chrono::seconds(utc)); });
    }
    std::vector<host::NativeCall> Registered() { return bridge.CallsOf(std::string(kReceiver) + ".Register"); }
};

TEST_F(NotificationTest, RegisterSendsTheDelayToTheReceiver) {
    struct Case {
        int hour, minute, second;
        const char* at;
        int32_t delay;
    };
    // The delay is target minus now, plus a day when negative: 09:00 to 08:30 is -1800 + 86400 =
    // 84600, and 23:59:59 to 00:00 is -86399 + 86400 = 1. An equal time gives 0, not a full day.
    for (Case c : {Case{8, 0, 0, "08:30", 1800}, Case{9, 0, 0, "08:30", 86400 - 1800},  // past: tomorrow
                   Case{23, 59, 59, "00:00", 1}, Case{8, 30, 0, "08:30", 0}, Case{8, 29, 59, "08:30", 1}}) {
        SCOPED_TRACE(c.at);
        bridge.Reset();
        NotificationManager::ResetForTests();
        LocalNowIs(c.hour, c.minute, c.second);
        NotificationManager::Instance()->Register(7, "title", "text", c.at, true);
        const auto calls = Registered();
        ASSERT_EQ(calls.size(), 1u);
        // The content is passed twice, before and after the title, and the delay must be a 32-bit
        // integer for the arguments to match.
        const host::NativeArgs expected = {
            int32_t{7}, std::string("text"), std::string("title"), std::string("text"), c.delay, true};
        EXPECT_EQ(calls[0].args, expected);
    }
}

TEST_F(NotificationTest, BadArgumentsScheduleNothing) {
    LocalNowIs(8, 0, 0);
    NotificationManager* n = NotificationManager::Instance();
    // The time must be exactly two digits, a colon and two digits, within 00:00 to 23:59; a
    // missing leading zero or a trailing space is enough to be refused.
    for (const char* at : {"8:30", "24:00", "08:60", "08:30 ", "0830", "ab:cd", ""})
        EXPECT_THROW(n->Register(1, "t", "c", at, false), std::invalid_argument) << at;
    // Empty and absent content are refused alike, and the exception text names the argument.
    for (std::optional<std::string> content : {std::optional<std::string>(""), std::optional<std::string>()}) {
        try {
            n->Register(1, "t", content, "08:30", false);
            ADD_FAILURE() << "empty content accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "content");
        }
    }
    // Arguments are checked before the receiver is called, so a refused Register leaves no native
    // call behind.
    EXPECT_TRUE(Registered().empty());
}

TEST_F(NotificationTest, ClearAllCancelsWhatWasRegisteredAndDisposeReleases) {
    LocalNowIs(8, 0, 0);
    NotificationManager* n = NotificationManager::Instance();
    EXPECT_EQ(bridge.LiveHandles(), 1);  // the receiver instance
    n->Register(1, "a", "x", "09:00", false);
    n->Register(2, "b", "y", "10:00", true);
    n->Register(3, "c", "z", "11:00", false);
    n->Unregister(2);
    // Drops the recorded cancel of id 2, so the list below holds just what ClearAll cancels: 1 and
    // 3, since 2 was already gone.
    bridge.Reset();
    n->ClearAll();
    std::vector<int32_t> cancelled;
    for (const auto& c : bridge.CallsOf(std::string(kReceiver) + ".Unregister"))
        cancelled.push_back(std::get<int32_t>(c.args.at(0)));
    EXPECT_EQ(cancelled, (std::vector<int32_t>{1, 3}));
    n->ClearAll();  // nothing is left to cancel
    // The bridge was not reset in between, so a total still at 2 proves the second ClearAll made
    // no calls.
    EXPECT_EQ(bridge.CallsOf(std::string(kReceiver) + ".Unregister").size(), 2u);

    NotificationManager::ResetForTests();
    bridge.Reset();
    n = NotificationManager::Instance();
    n->Dispose();
    // Disposing twice must leave the handle count at 0, and a later Register is silently ignored
    // rather than throwing.
    n->Dispose();
    EXPECT_EQ(bridge.LiveHandles(), 0);
    n->Register(1, "a", "x", "09:00", false);
    EXPECT_TRUE(Registered().empty());
}

TEST_F(NotificationTest, MissingReceiverClassReachesTheCaller) {
    // An existing instance would be returned without looking the class up again, so it has to be
    // dropped before the class goes missing.
    NotificationManager::ResetForTests();
    bridge.MissingClass(kReceiver);
    EXPECT_THROW(NotificationManager::Instance(), host::NativeMethodMissing);
}

class NotchTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // The platform is set before IOSRect is added, so the component starts its life on an
        // iPhone.
        engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
        game = engine::GameObject::Create("Game Camera");
        gameCamera = game->AddComponent<engine::Camera>();
        game->AddComponent<IOSRect>();
    }
    // Looks the camera up by name on every call and gives null when there is none, which lets
    // tests check that no strip was created.
    engine::Ref<engine::Camera> Strip() {
        engine::Ref<engine::GameObject> go = engine::GameObject::Find(IOSRect::kStripCamera);
        return go ? go->GetComponent<engine::Camera>() : nullptr;
    }
    // Rects are fractions of the screen, compared with float tolerance because values such as
    // 0.962 have no exact binary form.
    static void ExpectRect(engine::Rect r, float x, float y, float w, float h) {
        EXPECT_FLOAT_EQ(r.x, x);
        EXPECT_FLOAT_EQ(r.y, y);
        EXPECT_FLOAT_EQ(r.width, w);
        EXPECT_FLOAT_EQ(r.height, h);
    }
    engine::Ref<engine::GameObject> game;
    engine::Ref<engine::Camera> gameCamera;
};

TEST_F(NotchTest, WideScreenInLandscapeGetsTheBlackStrip) {
    engine::Screen::SetCurrentResolution({2436, 1125, 60});
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    Step(2);
    // The game view gives up 0.038 of the width on the left, about 93 of 2436 pixels, and the
    // strip fills exactly that part: 0.038 + 0.962 = 1.
    ExpectRect(gameCamera->GetRect(), 0.038f, 0, 0.962f, 1);
    engine::Ref<engine::Camera> strip = Strip();
    ASSERT_TRUE(strip);
    ExpectRect(strip->GetRect(), 0, 0, 0.038f, 1);
    // A culling mask of 0 selects no layers, so this camera draws no objects and just clears its
    // area to a solid colour.
    EXPECT_EQ(strip->GetCullingMask(), 0);
    EXPECT_FLOAT_EQ(strip->GetDepth(), 99);
    EXPECT_EQ(strip->GetClearFlags(), engine::CameraClearFlags::SolidColor);
    EXPECT_TRUE(strip->GetGameObject()->IsDontDestroyOnLoad());
    // Two steps but one log line: the layout is applied when the orientation changes, not on every
    // frame.
    EXPECT_EQ(log.Count("重新设置刘海适配:LandscapeLeft"), 1);

    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
    Step(3);
    ExpectRect(gameCamera->GetRect(), 0, 0, 0.962f, 1);
    EXPECT_EQ(Strip(), strip);  // the same black camera, moved
    ExpectRect(strip->GetRect(), 0.962f, 0, 0.038f, 1);
    EXPECT_EQ(log.Count("重新设置刘海适配:"), 2);
    // Portrait leaves the last landscape layout in place, so the rect stays as it was and the log
    // count does not grow.
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    Step(2);
    ExpectRect(gameCamera->GetRect(), 0, 0, 0.962f, 1);
    EXPECT_EQ(log.Count("重新设置刘海适配:"), 2);
}

TEST_F(NotchTest, NothingChangesElsewhere) {
    struct Case {
        int w, h;
        engine::RuntimePlatform platform;
    };
    // The first case has the right platform but a narrower screen (1920/1080 is about 1.78,
    // against 2.17 for 2436/1125); the others have the wide screen on another platform. Both
    // conditions are needed before the view is touched.
    for (Case c :
         {Case{1920, 1080, engine::RuntimePlatform::IPhonePlayer}, Case{2436, 1125, engine::RuntimePlatform::Android},
          Case{2436, 1125, engine::RuntimePlatform::WindowsEditor}}) {
        engine::Application::SetPlatform(c.platform);
        engine::Screen::SetCurrentResolution({c.w, c.h, 60});
        Step(2);
        ExpectRect(gameCamera->GetRect(), 0, 0, 1, 1);
        EXPECT_FALSE(Strip());
    }
}

}  // namespace
