// The SDK layer's initialisation: once per process, from the shipped
// configuration line (file first, then the text resource).

#include <gtest/gtest.h>

#include "engine/DeviceFacts.h"
#include "engine/GameObject.h"
#include "support/CoreTestServices.h"
#include "support/SystemState.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/ServerConfig.h"
#include "system/platform/AndroidUtil.h"
#include "system/platform/SDKInfo.h"
#include "system/platform/SDKPlatform.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/platform/ZebSDKInterface.h"

namespace {

// Runs the SDK initialisation against a configuration line written to the file or the text
// resource, then reads the static state it leaves in ServerConfig and SDKPlatform. Success is
// measured by the callback's own counter, which must reach one and stay there on a second Init.
// That once-only rule lives in process-wide state, so a test that wants another initialisation has
// to clear the state first. The last test checks the phone grading and the parsing of the phone's
// information text.
class SDKPlatformTest : public support::SystemHarness {
protected:
    void SetUp() override {
        support::EngineHarness::SetUp();
        log.SetQuiet(true);
        camera = engine::GameObject::Create("Main Camera");
    }
    // Without a callback object the answer is zero too, so a missing callback and one that was
    // never told look alike here.
    int Reports() const {
        ZebSDKCallback* cb = ZebSDKCallback::getInstance();
        return cb ? cb->initSucCount : 0;
    }
    engine::Ref<engine::GameObject> camera;
    support::CoreTestServices services;
};

TEST_F(SDKPlatformTest, ConfigurationLineSetsChannelAndMarketAndReportsOnce) {
    struct Case {
        const char* line;
        const char* where;  // "file" or "resource"
        const char* channel;
        int market;
        SDKPlatformType platform;
    };
    // With nosdk the remaining words have no effect: "ignored 9" leaves the channel at drelvan and
    // the market at 0, yet the line still counts as a successful initialisation.
    const Case cases[] = {
        {"true quila chan 77\n", "file", "chan", 77, SDKPlatformType::quila},
        {"false PWRUX other 5", "resource", "other", 5, SDKPlatformType::pwrux},
        {"false nosdk ignored 9", "file", "drelvan", 0, SDKPlatformType::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Without the clearing, the second row's Init would find the SDK already initialised and
        // do nothing. SetUp then runs again to make the camera and the log setting for the cleared
        // engine.
        support::SystemState::Clear();  // each line as a fresh process reads it
        SetUp();
        if (std::string(c.where) == "file")
            readonly.Write("txt/sdkConfig.txt", c.line);
        else
            resources.Write("txt/sdkConfig.txt", c.line);
        ZebSDKInterface::Instance()->Init();
        EXPECT_EQ(Reports(), 1);
        EXPECT_EQ(ServerConfig::m_channel, c.channel);
        EXPECT_EQ(ServerConfig::m_market, c.market);
        EXPECT_EQ(SDKPlatform::CUR_PLATFORM, c.platform);
        // The channel id is the market number as text, such as "77", and not the channel word
        // "chan".
        EXPECT_EQ(SDKPlatform::ChannelID, std::to_string(c.market));
        // A second initialisation in the same process reports nothing.
        ZebSDKInterface::Instance()->Init();
        EXPECT_EQ(Reports(), 1);
        EXPECT_TRUE(ZebSDKInterface::Instance()->IsInitialised());
        // The file is read before the resource, so one left over from the first row would hide the
        // resource of the second.
        std::remove(readonly.File("txt/sdkConfig.txt").c_str());
        std::remove(resources.File("txt/sdkConfig.txt").c_str());
    }
}

TEST_F(SDKPlatformTest, MissingConfigurationLineNeverReports) {
    ZebSDKInterface::Instance()->Init();
    EXPECT_EQ(Reports(), 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "未读取到sdkConfig配置文件"));
    EXPECT_EQ(ServerConfig::m_channel, "drelvan");  // the test values were still set
}

TEST_F(SDKPlatformTest, DeviceServices) {
    struct Grade {
        int memory, graphics, grade;
    };
    // The pairs sit on the limits: 4096/512 reaches grade 2 by system memory alone and 2048/1024
    // by graphics memory alone, while 4095/1023 is one short on both and falls to 3. 8192/1024
    // shows that plenty of system memory doesn't lift a phone to grade 1.
    for (Grade g : {Grade{6144, 2048, 1}, Grade{8192, 1024, 2}, Grade{4096, 512, 2}, Grade{4095, 1023, 3},
                    Grade{2048, 1024, 2}}) {
        AndroidUtil::ResetForTests();
        engine::DeviceFacts::SetSystemMemorySize(g.memory);
        engine::DeviceFacts::SetGraphicsMemorySize(g.graphics);
        EXPECT_EQ(AndroidUtil::GetPhoneGrade(), g.grade) << g.memory << "/" << g.graphics;
    }
    // The text is split at '~' and the fifth field, "imei-5", becomes the IMEI.
    SDKInfo::SetPhoneInfo("a~b~c~d~imei-5~f");
    EXPECT_EQ(ServerConfig::IMEI, "imei-5");
}

}  // namespace
