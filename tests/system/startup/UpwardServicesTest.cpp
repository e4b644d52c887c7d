// What lower layers reach above them goes through services the start-up
// installs in one place: each is reached through InstallSystemServices, and
// without it each gives one error line, once, and no throw.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "engine/WebRequest.h"
#include "support/Installed.h"
#include "system/core/log/DB.h"
#include "system/core/scene/DriverHost.h"
#include "system/core/settings/CertificateCheck.h"
#include "system/core/settings/ScriptQuery.h"
#include "system/net/CertHandler.h"
#include "system/platform/ZebSDKCallback.h"
#include "system/ui/input/COnClick.h"
#include "system/ui/text/DefaultEmojiProvider.h"
#include "toolkit/UIKit.h"
#include "toolkit/text/EmojiProvider.h"
#include "toolkit/text/LabelServices.h"
#include "toolkit/widgets/UIWidget.h"

namespace {

class UpwardServices : public startuptest::StartupFixture {
protected:
    void TearDown() override {
        UninstallSystemServices();
        StartupFixture::TearDown();
    }
};

TEST_F(UpwardServices, EachIsReachedThroughTheStartUpsServices) {
    engine::GameObject::Create("Main Camera");
    // The driver hosts the tasks of the services below it.
    engine::SwitchableComponent* driver = DriverHost::Driver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver, CMainwork::getInstance());

    // Core's own requests carry the net subsystem's certificate check.
    engine::Ref<engine::WebRequest> request = engine::WebRequest::Get("https://127.0.0.1:1/");
    CertificateCheck::Attach(*request);
    EXPECT_NE(dynamic_cast<CertHandler*>(request->GetCertificateHook().get()), nullptr);

    // Labels share the system's emoji provider.
    EXPECT_EQ(toolkit::EmojiProvider::Default(), DefaultEmojiProvider::instance());

    // The labels' one-frame delay goes through the scheduler: not now, after a frame.
    int ran = 0;
    toolkit::LabelServices::Get().RunAfterFrame([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    StepUntil([&] { return ran > 0; }, 3);
    EXPECT_EQ(ran, 1);

    // A widget press tells the map that the touch landed on the UI.
    engine::Ref<COnClick> map = engine::GameObject::Create("map")->AddComponent<COnClick>();
    engine::Ref<toolkit::UIWidget> widget = engine::GameObject::Create("w")->AddComponent<toolkit::UIWidget>();
    widget->GetGameObject()->SendMessage("OnPress", true);
    EXPECT_TRUE(map->IsClickUI());
    widget->GetGameObject()->SendMessage("OnPress", false);
    EXPECT_FALSE(map->IsClickUI());
}

TEST_F(UpwardServices, WithoutThemEachSaysSoOnceAndGoesOn) {
    engine::GameObject::Create("Main Camera");
    DB::getInstance();
    Step(1);
    UninstallSystemServices();
    // The statistics point of the SDK's report asks for device facts.
    SystemServices device;
    support::Installed<DeviceServices> deviceInstalled(&device);
    engine::Ref<COnClick> map = engine::GameObject::Create("map")->AddComponent<COnClick>();
    engine::Ref<toolkit::UIWidget> widget = engine::GameObject::Create("w")->AddComponent<toolkit::UIWidget>();
    struct Case {
        const char* service;
        std::function<void()> use;
    };
    const std::vector<Case> cases = {
        {"DriverHost services", [] { EXPECT_EQ(DriverHost::Driver(), nullptr); }},
        {"SDKStartupServices",
         [] {
             ZebSDKCallback* sdk = ZebSDKCallback::getInstance();
             ASSERT_NE(sdk, nullptr);
             sdk->OnInitSuc();
         }},
        {"ScriptQueryServices", [] { EXPECT_TRUE(ScriptQuery::CallFunctionByName("a.b").IsNone()); }},
        {"CertificateServices",
         [] {
             engine::Ref<engine::WebRequest> request = engine::WebRequest::Get("https://127.0.0.1:1/");
             CertificateCheck::Attach(*request);
             EXPECT_EQ(request->GetCertificateHook(), nullptr);
         }},
        {"LogUploadServices",
         [] {
             DB::IsActiveHttp = true;
             DB::LogError("an error with nowhere to go");
             DB::IsActiveHttp = false;
         }},
        {"toolkit::LabelServices", [] { EXPECT_EQ(toolkit::EmojiProvider::Default(), nullptr); }},
        {"toolkit::WidgetPressServices", [&] { widget->GetGameObject()->SendMessage("OnPress", true); }},
    };
    for (const Case& c : cases) {
        const std::string line = std::string(c.service) + " are not installed";
        EXPECT_NO_THROW(c.use()) << c.service;
        EXPECT_NO_THROW(c.use()) << c.service;
        EXPECT_EQ(log.Count(engine::LogType::Error, line), 1) << c.service << "\n" << log.Dump();
    }
    EXPECT_FALSE(map->IsClickUI());
    // Installing again and removing again: said once more.
    InstallSystemServices();
    UninstallSystemServices();
    EXPECT_EQ(DriverHost::Driver(), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error, "DriverHost services are not installed"), 2);
}

}  // namespace
