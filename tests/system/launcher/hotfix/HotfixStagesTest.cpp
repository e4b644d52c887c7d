// The hot update's stages against the content-server peer: permission,
// version answer, new-application alert and size gate, each ending the run
// exactly once.

#include "system/launcher/hotfix/HotfixFixture.h"

namespace {

using namespace hotfixtest;
using HotfixStagesTest = HotfixFixture;

constexpr const char* kNewApp = "有新版本啦！\n更多的玩法和内容等着你哦！";

TEST_F(HotfixStagesTest, EachStageEndsTheRunOnce) {
    struct Case {
        const char* what;
        json permission;
        std::string version;
        json settings;
        bool error;  // else a final (1, 0, 1, 1)
        // Compared only in rows with `error` set; the others leave it value-initialised.
        HotfixError code;
        // Whether the run gets as far as requesting /zt/version. The same flag gives the expected
        // state of Sent(30), so the two have to come or stay away together.
        bool versionAsked;
        const char* alert;  // the alert left open, or null
    };
    // A numeric `res` of 0 lets the run go on. The number 1 and the text "1" both end it without
    // an error before the version is asked, while an undecodable answer or a null `res` is a
    // decode error. A size of "25mb" ends the run the same way as "0MB".
    const std::vector<Case> cases = {
        {"not allowed", {{"res", 1}}, "1|3MB|5|1||1", {}, false, {}, false, nullptr},
        {"res as text", {{"res", "1"}}, "1|3MB|5|1||1", {}, false, {}, false, nullptr},
        {"undecodable answer",
         {{"raw", "9@@not an answer"}},
         "",
         {},
         true,
         HotfixError::ApplyResultDecodeError,
         false,
         nullptr},
        {"answer without res",
         {{"res", nullptr}, {"extra", {{"x", 1}}}},
         "",
         {},
         true,
         HotfixError::ApplyResultDecodeError,
         false,
         nullptr},
        {"flag 0", {{"res", 0}}, "0|3MB|5|1||1", {}, false, {}, true, nullptr},
        {"fewer than six fields", {{"res", 0}}, "1|3MB|5|1", {}, true, HotfixError::HotfixDataError, true, nullptr},
        {"no mini version", {{"res", 0}}, "1|3MB||1||1", {}, true, HotfixError::HotfixDataError, true, nullptr},
        {"size 0", {{"res", 0}}, "1|0MB|5|1||1", {}, false, {}, true, nullptr},
        {"lower-case unit reads as 0", {{"res", 0}}, "1|25mb|5|1||1", {}, false, {}, true, nullptr},
        {"newer app without page",
         {{"res", 0}},
         "1|3MB|5|3||2",
         {},
         true,
         HotfixError::HotfixBigUrlError,
         true,
         nullptr},
        {"newer app, page not a web address",
         {{"res", 0}},
         "1|3MB|5|3|javascript:alert(1)|1",
         {},
         true,
         HotfixError::HotfixBigUrlError,
         true,
         nullptr},
        {"newer app, unknown type", {{"res", 0}}, "1|3MB|5|3|http://x.example/app|3", {}, false, {}, true, nullptr},
        {"newer app, selectable", {{"res", 0}}, "1|3MB|5|3|https://x.example/app|2", {}, false, {}, true, kNewApp},
        {"newer app, forced", {{"res", 0}}, "1|3MB|5|3|http://x.example/app|1", {}, false, {}, true, kNewApp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reports, the manager's state and what the peer holds all outlive a row, so each is
        // cleared before the row's answers are set. Otherwise the single report and the single
        // version request expected below would be counted on top of earlier rows.
        reports.clear();
        CHotfixManagerNew::ResetForTests();
        Call({{"op", "clear"}});
        Permission(c.permission);
        Version(c.version);
        Settings(c.settings);
        Begin();
        // RunToEnd also succeeds when the run has stopped at an open alert, so the rows with an
        // alert pass here although nothing has been reported yet.
        ASSERT_TRUE(RunToEnd()) << log.Dump();
        EXPECT_EQ(Requests("/zt/version").size(), c.versionAsked ? 1u : 0u);
        EXPECT_EQ(Sent(30), c.versionAsked);
        EXPECT_FALSE(Sent(31));
        if (c.alert) {
            ASSERT_TRUE(AlertOpen());
            EXPECT_EQ(AlertText(), c.alert);
            EXPECT_TRUE(reports.empty());
            // The type is the last character of the version text: '2' offers Cancel, '1' forces
            // the new application and does not. Rows that reach this line have a full version
            // text, so back() has a character to read.
            EXPECT_EQ(AlertHasCancel(), c.version.back() == '2');
            CloseAlert();  // close it without quitting
            continue;
        }
        // False for just the two rows that the permission answer turned away without an error. A
        // failed run, or one that went on to ask for the version, leaves it true.
        EXPECT_EQ(CHotfixManagerNew::isCanHotfix, c.versionAsked || c.error);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].error, c.error);
        if (c.error) {
            EXPECT_EQ(reports[0].code, c.code);
        }
        if (!c.error) {
            EXPECT_EQ(reports[0].progress, 1.0f);
            EXPECT_EQ(reports[0].has, 1);
            EXPECT_EQ(reports[0].total, 1);
        }
        Step(2);
        EXPECT_EQ(reports.size(), 1u);  // nothing after the end
    }
}

// Type 2 gives both buttons, so one set-up covers both ways out: the first run is cancelled into
// the download, the second opens the page. The alert comes up again in the second run although the
// first has already brought the new files.
TEST_F(HotfixStagesTest, NewApplicationAlertOpensThePageOrGoesOn) {
    Permission({{"res", 0}});
    Version("1|3KB|5|3|https://x.example/app?a=1|2");
    Folders("ztvernew", 5);
    Put("ztvernew", 5, "lua", "a.lua", "print(1)");
    Settings();
    Begin();
    // This call stops at the alert; the one after PressCancel carries the same run on through the
    // download to its report.
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ASSERT_TRUE(AlertOpen());
    EXPECT_EQ(AlertButton(), "前往下载");
    ASSERT_TRUE(PressCancel());  // on with the update
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ExpectOneEnd();
    EXPECT_EQ(reports.back().progress, 1.0f);
    EXPECT_EQ(writable.Read("lua/a.lua"), "print(1)");
    EXPECT_TRUE(services.opened.empty());

    reports.clear();
    Begin();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ASSERT_TRUE(AlertOpen());
    ASSERT_TRUE(PressOk());
    // One entry for both runs: Cancel opened nothing, and OK hands over the address with its query
    // string whole.
    EXPECT_EQ(services.opened, std::vector<std::string>{"https://x.example/app?a=1"});
    EXPECT_TRUE(engine::Application::IsQuitting());
    Step(3);
    EXPECT_TRUE(reports.empty());  // the run ends with the application
}

TEST_F(HotfixStagesTest, PermissionFailsTenTimesThenApplyError) {
    // A count of -1 keeps the drop in force, so all ten tries fail.
    Fault("/zt/serverNew2/mark", json::array({{{"kind", "drop"}, {"times", -1}}}));
    Settings();
    Begin();
    // Ten tries have nine waits of 5 s between them, 45 s of simulated time, so the run is given a
    // long limit.
    ASSERT_TRUE(RunToEnd(60000)) << log.Dump();
    ExpectOneEnd();
    ASSERT_TRUE(reports.back().error);
    EXPECT_EQ(reports.back().code, HotfixError::ApplyError);
    const std::vector<json> asked = Requests("/zt/serverNew2/mark");
    ASSERT_EQ(asked.size(), 10u);
    for (size_t i = 1; i < asked.size(); ++i)  // 5 s apart on the simulated clock: not at once
        EXPECT_GT(asked[i]["time"].get<double>(), asked[i - 1]["time"].get<double>());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "@@@@@热更申请许可失败 9次 ：0 : "));
    EXPECT_TRUE(Requests("/zt/version").empty());
    EXPECT_FALSE(Sent(30));
}

TEST_F(HotfixStagesTest, AddressesCarryTheMarkChannelAndCdnHost) {
    Permission({{"res", 0}, {"cdn_host", "localhost:" + std::to_string(peer->Port("http"))}});
    Version("1|3KB|5|1||1");
    Folders("ztvernew", 5);
    Put("ztvernew", 5, "assets", "ui/a b#1.ab", "bundle");
    core.versionCode = 77;
    core.channel = [] { return std::string("ch9"); };
    services.channel = 302;
    Settings({{"external_test", "0"}, {"packgeType", 1}, {"bigVersion", 4}, {"miniVersion", 3}});
    Begin();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ExpectOneEnd();
    const std::vector<json> all = Requests();
    ASSERT_EQ(all.size(), 5u) << log.Dump();
    // The mark joins the channel, the big version and the version code: "ch9", 4 and 77 give
    // ch9477.
    EXPECT_EQ(all[0]["target"], "/zt/serverNew2/mark?mark=ch9477&chid=ch9");
    const std::string version = all[1]["target"];
    // Only the start is compared, since what follows "r=" is not fixed by the set-up. channelid is
    // the services' channel 302 and lastsvn the stored mini version 3.
    EXPECT_EQ(version.rfind("/zt/version?plat=a&channelid=302&lastsvn=3&flag=1?r=", 0), 0u) << version;
    EXPECT_EQ(all[2]["target"], "/data/ztvernew/a/5/assets/_FileList.txt");
    EXPECT_EQ(all[3]["target"], "/data/ztvernew/a/5/lua/_FileList.txt");
    // The space and the '#' are escaped in the address while the slash between folders stays; on
    // disk the file keeps its plain name.
    EXPECT_EQ(all[4]["target"], "/data/ztvernew/a/5/assets/ui/a%20b%231.ab");
    for (size_t i = 2; i < all.size(); ++i) EXPECT_EQ(all[i]["host"].get<std::string>().rfind("localhost:", 0), 0u);
    EXPECT_EQ(writable.Read("assets/ui/a b#1.ab"), "bundle");
    EXPECT_EQ(Local("miniVersion"), "5");
}

TEST_F(HotfixStagesTest, SizeGateAsksOnlyForLargeDownloadsOnMobileNetworks) {
    struct Case {
        const char* what;
        std::string size;
        std::string network;
        engine::RuntimePlatform platform;
        int packageType;
        const char* alert;
    };
    // On phones the limit is strict: 20 MB passes, 25 MB asks, and WIFI passes either way. Windows
    // asks with package type 4 but not with 7, and the editor asks even for 1 KB on WIFI. The
    // alert puts a space between number and unit.
    const std::vector<Case> cases = {
        {"25 MB on 4G", "25MB", "4G", engine::RuntimePlatform::Android, 4,
         "检查到有[00FF00]25 MB[-]可更新资源包\n请点击更新"},
        {"20 MB on 4G", "20MB", "4G", engine::RuntimePlatform::Android, 4, nullptr},
        {"25.5 MB on WIFI", "25.5MB", "WIFI", engine::RuntimePlatform::Android, 4, nullptr},
        {"0.5 GB on 4G", "0.5GB", "4G", engine::RuntimePlatform::IPhonePlayer, 5,
         "检查到有[00FF00]0.5 GB[-]可更新资源包\n请点击更新"},
        {"900 KB on 4G", "900KB", "4G", engine::RuntimePlatform::Android, 4, nullptr},
        {"100 MB Windows type 7", "100 MB", "", engine::RuntimePlatform::WindowsPlayer, 7, nullptr},
        {"100 MB Windows type 4", "100MB", "", engine::RuntimePlatform::WindowsPlayer, 4,
         "检查到有[00FF00]100 MB[-]可更新资源包\n请点击更新"},
        {"editor on WIFI", "1KB", "WIFI", engine::RuntimePlatform::WindowsEditor, 4,
         "检查到有[00FF00]1 KB[-]可更新资源包\n请点击更新"},
    };
    for (const char* plat : {"a", "i", "w"}) {
        Folders("ztvernew", 5, plat);
        Put("ztvernew", 5, "lua", "a.lua", "x", plat);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        CHotfixManagerNew::ResetForTests();
        // A file left by the row before would satisfy the last check of this one even if nothing
        // had been downloaded.
        fs::remove_all(writable.File("lua"));
        engine::Application::SetPlatform(c.platform);
        services.network = c.network;
        Version("1|" + c.size + "|5|1||1");
        Settings({{"packgeType", c.packageType}});
        GlobalPath::ResetForTests();
        Begin();
        ASSERT_TRUE(RunToEnd()) << log.Dump();
        EXPECT_EQ(AlertOpen(), c.alert != nullptr);
        if (c.alert) {
            EXPECT_EQ(AlertText(), c.alert);
            EXPECT_EQ(AlertButton(), "更新");
            EXPECT_FALSE(AlertHasCancel());
            // Nothing may go on behind the alert: 31 is expected only after the button is pressed.
            EXPECT_FALSE(Sent(31));
            ASSERT_TRUE(PressOk());
            ASSERT_TRUE(RunToEnd()) << log.Dump();
        }
        ExpectOneEnd();
        EXPECT_EQ(reports.back().progress, 1.0f);
        EXPECT_TRUE(Sent(31));
        EXPECT_EQ(writable.Read("lua/a.lua"), "x");
    }
}

}  // namespace
