/*
 * Checks the addresses, folders, cached switches and limits that GlobalPath derives from the
 * settings in GameData. Most tests begin with Start, which ships a settings resource, initialises
 * GameData and supplies the channel, version code and device id; they then compare GlobalPath's
 * answers with exact text or numbers. GlobalPath keeps some answers for the whole process and
 * GameData keeps a local file, so a test that runs several settings in a loop has to clear that
 * state between rows. Two tests hand an address to Python or count log lines instead of comparing
 * a single result.
 */
#include "system/core/settings/SettingsFixture.h"
#include "system/archive/ZipSupport.h"
#include "system/core/util/UtilTime.h"

using namespace settingstest;
using nlohmann::ordered_json;

namespace {

class GlobalPathTest : public SettingsFixture {
protected:
    // Lays the extra settings over five defaults, so a test names only what it cares about. The
    // resource has to be shipped before Init, which loads it. With channel "77", bigVersion 3 and
    // version code 120, the mark in the addresses becomes "773120".
    void Start(const ordered_json& extra) {
        ordered_json s = {{"bigVersion", 3},
                          {"bundleVersionCode", 1},
                          {"server_host", "srv.example:81"},
                          {"content_host", "cdn.example:82"},
                          {"test_host", "test.example:83"}};
        // Assignment by key replaces a default of the same name and adds the rest; an empty extra
        // leaves the defaults alone.
        for (auto& [k, v] : extra.items()) s[k] = v;
        Ship(s);
        GameData::getInstance()->Init();
        services.channel = ([] { return "77"; });
        services.versionCode = 120;
        services.deviceID = ([] { return "dev1"; });
    }
};

}  // namespace

// Every address for every package type and platform number.
TEST_F(GlobalPathTest, AddressesByPackageTypeAndPlatform) {
    // One row of settings with the address parts expected from it. S starts the addresses checked
    // against the server host and C those checked against the content host; examinePlat is the
    // plat number in the examine list address, where other addresses carry the platType letter,
    // and noticeT is the t value of the notice address.
    struct Case {
        ordered_json settings;
        std::string platType, S, C;
        int examinePlat;
        const char* noticeT;
    };
    const std::string srv = "srv.example:81", cdn = "cdn.example:82", tst = "test.example:83";
    // Types 4 to 7 use the server and content hosts, while external_test, given as text or as a
    // number, moves both to the test host. Types 1 to 3 and an unset type use the test host as
    // well. Type 3 shares the letter "i" with type 5 yet expects examinePlat 0 and noticeT "2", so
    // neither value can be worked out from the letter alone.
    std::vector<Case> cases = {
        {{{"packgeType", 4}, {"platformMacro", 13}}, "a", "http://" + srv, "http://" + cdn, 0, "2"},
        {{{"packgeType", 5}, {"platformMacro", 9}}, "i", "https://" + srv, "https://" + cdn, 1, "1"},
        {{{"packgeType", 6}, {"platformMacro", 9}}, "y", "https://" + srv, "https://" + cdn, 2, "1"},
        {{{"packgeType", 7}, {"platformMacro", 5}}, "w", "http://" + srv, "http://" + cdn, 0, "2"},
        {{{"packgeType", 4}, {"platformMacro", 13}, {"external_test", "1"}},
         "a",
         "http://" + tst,
         "http://" + tst,
         0,
         "2"},
        {{{"packgeType", 6}, {"platformMacro", 9}, {"external_test", 1}},
         "y",
         "https://" + tst,
         "https://" + tst,
         2,
         "1"},
        {{{"packgeType", 1}, {"platformMacro", 13}}, "a", "http://" + tst, "http://" + tst, 0, "2"},
        {{{"packgeType", 2}, {"platformMacro", 13}}, "a", "http://" + tst, "http://" + tst, 0, "2"},
        {{{"packgeType", 3}, {"platformMacro", 9}}, "i", "https://" + tst, "https://" + tst, 0, "2"},
        {{}, "", "http://" + tst, "http://" + tst, 0, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.dump());
        // All three steps come before Start. GlobalPath would otherwise keep the previous row's
        // package type, and a leftover local file would win over the newly shipped settings.
        GameData::ResetForTests();
        GlobalPath::ResetForTests();
        fs::remove(LocalPath());
        Start(c.settings);
        const std::string mark = "773120";  // channel + bigVersion + version code
        EXPECT_EQ(GlobalPath::platType(), c.platType);
        EXPECT_EQ(GlobalPath::mark(), mark);
        EXPECT_EQ(GlobalPath::ApplyHotfixUrl(), c.S + "/zt/serverNew2/mark?mark=" + mark + "&chid=77");
        EXPECT_EQ(GlobalPath::HotfixUrl(), c.S + "/zt/version?plat=" + c.platType);
        EXPECT_EQ(GlobalPath::HotfixUrlDownload(), c.C + "/data/ztvernew/" + c.platType + "/");
        EXPECT_EQ(GlobalPath::FirstPackageHotfixUrlDownload(), c.C + "/data/ztver2/" + c.platType + "/");
        EXPECT_EQ(GlobalPath::SubPackageUrl(), c.C + "/data/subpver/" + c.platType + "/");
        EXPECT_EQ(GlobalPath::AssetsUrl(), c.C + "/data/assets/" + c.platType + "/");
        EXPECT_EQ(GlobalPath::assetFullDomain(), c.C);
        EXPECT_EQ(GlobalPath::PackageTypeLink(), c.S + "/s/c?svncode=" + mark + "&chid=77");
        EXPECT_EQ(GlobalPath::ServerListLink_Examine(),
                  c.S + "/wund/server/serversck?plat=" + std::to_string(c.examinePlat) + "&chid=77");
        EXPECT_EQ(GlobalPath::ServerListLink_Default(), c.S + "/zt/serverNew2/serversrecom?mark=" + mark + "&chid=77");
        EXPECT_EQ(GlobalPath::ServerGroupLink(), c.S + "/zt/serverNew2/serverstype?mark=" + mark + "&chid=77");
        EXPECT_EQ(GlobalPath::ServerDetailLink(), c.S + "/zt/serverNew2/server?mark=" + mark + "&chid=77");
        EXPECT_EQ(GlobalPath::ServerConnectSuc(), c.S + "/zt/serverLast?channelid=77");
        // An empty argument drops its parameter altogether: ("", "12") yields only s, and ("9",
        // "") yields only p.
        EXPECT_EQ(GlobalPath::NoticeListLink("", "12"), c.S + "/zt/notice/login_notice?t=" + c.noticeT + "&s=12");
        EXPECT_EQ(GlobalPath::NoticeListLink("9", ""), c.S + "/zt/notice/login_notice?t=" + c.noticeT + "&p=9");
        EXPECT_EQ(GlobalPath::LogUrl(), c.S + "/zt/logClient/");
        EXPECT_EQ(GlobalPath::BadWordUrl(), c.S + "/zt/s_word");
        // These two stay on the test host over plain http in each row, including rows whose other
        // addresses use https or the server host.
        EXPECT_EQ(GlobalPath::HotfixUrlUpload2(), "http://" + tst + "/zt/http_get_file");
        EXPECT_EQ(GlobalPath::QueryMiniverUrl(), "http://" + tst + "/zt/version/lastsvn");
        EXPECT_EQ(GlobalPath::GetStatisticsLink(3), "");
        // tid is the clock in milliseconds; a fixed clock makes it exact.
        UtilTime::SetClock(
            [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1767225600123)); });
        std::string point = GlobalPath::GetPointLink(10);
        UtilTime::SetClock({});
        EXPECT_EQ(point, c.S + "/zt/logClient/step?device_id=dev1&chid=77&step=10&tid=1767225600123");
    }
}

TEST_F(GlobalPathTest, BuildSettingsAreCachedOnlyOnceSet) {
    Start({{"platformMacro", 13}});
    // Reading before the values exist is the point here: if these misses were remembered, the
    // saves below would go unseen.
    EXPECT_EQ(GlobalPath::package_type(), 0);
    EXPECT_FALSE(GlobalPath::hotfix_flag());
    EXPECT_FALSE(GlobalPath::external_test());
    // A value the store gains later in the run is picked up...
    GameData::getInstance()->Save("packgeType", 5);
    // Capitals and the trailing space are tolerated; this still reads as true.
    GameData::getInstance()->Save("hotfix_flag", "TRUE ");
    GameData::getInstance()->Save("external_test", "1");
    EXPECT_EQ(GlobalPath::package_type(), 5);
    EXPECT_TRUE(GlobalPath::hotfix_flag());
    EXPECT_TRUE(GlobalPath::external_test());
    // ...and then kept for the process.
    GameData::getInstance()->Save("packgeType", 4);
    // A removed setting is ignored just like a changed one once its value has been kept.
    GameData::getInstance()->Delete("hotfix_flag");
    EXPECT_EQ(GlobalPath::package_type(), 5);
    EXPECT_TRUE(GlobalPath::hotfix_flag());
    EXPECT_EQ(GlobalPath::platform_macro(), 13);
    EXPECT_EQ(GlobalPath::GetPlantformName(), "android");
}

TEST_F(GlobalPathTest, LenientSwitchesLogWhatTheyCannotRead) {
    // The number 1 does not count as true for hotfix_flag, though external_test accepts it. Both
    // settings fall back, to false and 0, with one error each.
    Start({{"hotfix_flag", 1}, {"packgeType", "seven"}});
    // Drops whatever Start logged, so that the count below covers only the two reads.
    logs.clear();
    EXPECT_FALSE(GlobalPath::hotfix_flag());
    EXPECT_EQ(GlobalPath::package_type(), 0);
    int errors = 0;
    for (auto& l : logs) errors += l.type == engine::LogType::Error;
    EXPECT_EQ(errors, 2);
}

TEST_F(GlobalPathTest, ContentHostFromThePermissionAnswerWins) {
    Start({{"packgeType", 1}});
    // Holds a bare host, to which the scheme is added. It replaces the content host only; the log
    // address stays on the test host.
    GlobalPath::cdnUrlProvided = "cdn2.example";
    EXPECT_EQ(GlobalPath::AssetsUrl(), "http://cdn2.example/data/assets/a/");
    EXPECT_EQ(GlobalPath::LogUrl(), "http://test.example:83/zt/logClient/");
}

// Whatever a value holds, it stays one query value (checked with Python's parser).
TEST_F(GlobalPathTest, ValuesInAddressesArePercentEncoded) {
    Start({{"packgeType", 4}, {"platformMacro", 13}});
    // Left raw, the "&" would start a second chid parameter and the "#" would cut off the rest of
    // the query.
    services.channel = ([] { return "7&chid=evil #x"; });
    services.deviceID = ([] { return "a/b?c=d"; });
    std::string url = GlobalPath::NoticeListLink("p&s=1", "12 3");
    EXPECT_EQ(url, "http://srv.example:81/zt/notice/login_notice?t=2&p=p%26s%3D1&s=12%203");
    url = GlobalPath::ServerConnectSuc();
    EXPECT_EQ(url, "http://srv.example:81/zt/serverLast?channelid=7%26chid%3Devil%20%23x");
    std::string point = GlobalPath::GetPointLink(20);
    // The address is passed to the shell inside single quotes, so it must not contain one itself.
    // Python should find four parameters: device_id, chid, step and tid.
    std::string cmd =
        "python3 -c \"import sys,urllib.parse as u; q=u.urlsplit(sys.argv[1]).query; "
        "print(len(u.parse_qsl(q)), dict(u.parse_qsl(q))['device_id'], dict(u.parse_qsl(q))['chid'])\" '" +
        point + "'";
    std::FILE* p = popen(cmd.c_str(), "r");
    char buf[512] = {};
    ASSERT_TRUE(p && std::fgets(buf, sizeof buf, p));
    pclose(p);
    EXPECT_STREQ(buf, "4 a/b?c=d 7&chid=evil #x\n");
}

TEST_F(GlobalPathTest, FoldersFollowTheEngine) {
    Start({});
    EXPECT_EQ(GlobalPath::PATH_LUA(), writable + "/lua/");
    EXPECT_EQ(GlobalPath::PATH_ASSETBUNDLE(), writable + "/assets/");
    EXPECT_EQ(GlobalPath::PATH_ASSETBUNDLE_STREAMING(), readonly + "/assets/");
    EXPECT_EQ(GlobalPath::PATH_GAME_DATA_ROOT(), writable + "/data_game.txt");
    EXPECT_EQ(GlobalPath::targetLuaPath(), writable + "/lua");
    EXPECT_EQ(GlobalPath::AssetRoot(), writable + "/");
    // The bundle is looked up on each call: the read-only path is the answer until a file of that
    // name appears in the writable folder, which then takes precedence.
    EXPECT_EQ(GlobalPath::GetPathAssetBundle("x.ab"), readonly + "/assets/x.ab");
    WriteFile(writable + "/assets/x.ab", "b");
    EXPECT_EQ(GlobalPath::GetPathAssetBundle("x.ab"), writable + "/assets/x.ab");
    // True after the bundle was written under assets above; this test writes nothing under lua.
    EXPECT_TRUE(GlobalPath::CheckAssetPath());
    EXPECT_FALSE(GlobalPath::CheckLuaPath());
}

TEST_F(GlobalPathTest, ArchivePasswordIsASetting) {
    // The punctuation must come back unchanged, and a value given to the setter then takes the
    // setting's place.
    Start({{"lua_encry_key", "kq3&95!81b6073*W2&^47"}});
    EXPECT_EQ(GlobalPath::lua_encry_key(), "kq3&95!81b6073*W2&^47");
    GlobalPath::set_lua_encry_key("other");
    EXPECT_EQ(GlobalPath::lua_encry_key(), "other");
}

TEST_F(GlobalPathTest, ZipLimitsAreSettings) {
    // A default-constructed Limits carries the built-in values, used below as the expected
    // fallback.
    const ZipSupport::Limits builtIn;
    Start({{"zip_max_entry_bytes", 1000}, {"zip_max_archive_bytes", "-5"}, {"zip_max_ratio", "many"}});
    // Hands the settings to ZipSupport. "-5" and "many" each leave the built-in limit standing and
    // log a warning, while 1000 is taken.
    GlobalPath::ApplyArchiveLimits();
    EXPECT_EQ(ZipSupport::GetLimits().entryBytes, 1000u);
    EXPECT_EQ(ZipSupport::GetLimits().archiveBytes, builtIn.archiveBytes);
    EXPECT_EQ(ZipSupport::GetLimits().ratio, builtIn.ratio);
    int warnings = 0;
    for (const auto& l : logs)
        warnings += l.type == engine::LogType::Warning && l.text.find("is not a positive integer") != std::string::npos;
    EXPECT_EQ(warnings, 2);
    // The reset must also undo the limits held by ZipSupport, or the 1000-byte entry limit would
    // carry over into later tests.
    GlobalPath::ResetForTests();
    EXPECT_EQ(ZipSupport::GetLimits().entryBytes, builtIn.entryBytes);
}

// The scripts' limits: numbers or the defaults with a warning; the full
// libraries only outside a release build.
TEST_F(GlobalPathTest, ScriptLimitsAreSettingsAndFullLibrariesOnlyInDevelopment) {
    struct Case {
        ordered_json settings;
        double seconds;
        uint64_t mb;
        bool full;
        int warnings;
    };
    // Zero is a valid memory limit and gives no warning, whereas "-1" seconds and "lots" fall back
    // to 10 and 1024 with a warning each. Type 1 is granted the full libraries; type 4 is refused
    // them and warned.
    const std::vector<Case> cases = {
        {{}, 10, 1024, false, 0},
        {{{"script_callback_seconds", "2.5"}, {"script_memory_mb", 0}}, 2.5, 0, false, 0},
        {{{"script_callback_seconds", "-1"}, {"script_memory_mb", "lots"}}, 10, 1024, false, 2},
        {{{"packgeType", 1}, {"script_full_libraries", true}}, 10, 1024, true, 0},
        {{{"packgeType", 4}, {"script_full_libraries", "1"}}, 10, 1024, false, 1},
    };
    for (const Case& c : cases) {
        logs.clear();
        // Without this, the package type 1 kept from the fourth row would still apply in the fifth
        // and grant the full libraries there.
        GlobalPath::ResetForTests();
        Start(c.settings);
        // The local file from the previous row is still on disk and its values would win. This
        // makes the shipped values the local ones and drops keys only the old copy had.
        GameData::getInstance()->ReplaceSourceToLocal();
        const GlobalPath::ScriptLimits limits = GlobalPath::ReadScriptLimits();
        EXPECT_EQ(limits.callbackSeconds, c.seconds) << c.settings.dump();
        EXPECT_EQ(limits.memoryMB, c.mb) << c.settings.dump();
        EXPECT_EQ(limits.fullLibraries, c.full) << c.settings.dump();
        int warnings = 0;
        // Counts warnings of whatever text, including those logged during Start, so a new warning
        // there would break the expected numbers.
        for (const auto& l : logs) warnings += l.type == engine::LogType::Warning;
        EXPECT_EQ(warnings, c.warnings) << c.settings.dump();
    }
}

// Taken when first asked, so a platform chosen at start-up is the one seen.
TEST_F(GlobalPathTest, PlatformNumberIsTakenAtFirstUse) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    EXPECT_EQ(GlobalPath::platform(), static_cast<int32_t>(engine::RuntimePlatform::WindowsPlayer));
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_EQ(GlobalPath::platform(), static_cast<int32_t>(engine::RuntimePlatform::WindowsPlayer));
    // An explicit number replaces the one already taken, unlike the change of engine platform
    // above.
    GlobalPath::set_platform(99);
    EXPECT_EQ(GlobalPath::platform(), 99);
}
