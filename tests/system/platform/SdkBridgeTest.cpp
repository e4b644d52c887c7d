// The SDK facade, its variants and records, the bridge to the phone
// application, the configuration line and the SDK's messages.

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "engine/DeviceFacts.h"
#include "engine/Input.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/util/OracleSupport.h"
#include "system/platform/PlatformFixture.h"
#include "system/platform/ZebSDKInterface.h"
#include "system/platform/ZebSDKInterfaceDefault.h"
#include "system/platform/ZebSDKInterfaceIOS.h"
#include "system/platform/ZebSDKInterfaceWindows.h"
#include "system/platform/ZebSDKInterface_lua.h"
#include "system/platform/ZebParams_lua.h"

namespace {

using platformtest::PlatformFixture;

// Drives the SDK facade from both ends: calls go out through it to a recording native bridge, and
// messages come back from the bridge to the callback and on to recorder functions in Lua. What
// went out is read from the bridge's call list, what came in from the script's list of calls, and
// the rest from the log and the static settings. Incoming messages need a Frame before their
// effect is checked. The bridge, the log and the once-per-process initialisation are shared state,
// so tests that loop over cases reset what they count.
class SdkBridgeTest : public PlatformFixture {
protected:
    // The count comes from the log, so clearing the log also sets it back to zero.
    int InitReports() const { return log.Count("ZebSDKCallback.OnInitSuc() -------- "); }
    // A missing argument or one that isn't a string throws here, so a call of the wrong shape
    // fails the test instead of being read as empty text.
    std::string Arg(const host::NativeCall& c, size_t i) { return std::get<std::string>(c.args.at(i)); }
};

TEST_F(SdkBridgeTest, ConfigurationLines) {
    struct Case {
        const char* line;
        bool inFile;          // else the text resource
        const char* error;    // what the one error line says, or null when the line is usable
        const char* channel;  // ServerConfig::m_channel afterwards
        int market;
        SDKPlatformType platform;
    };
    // The first four words are a usable line by themselves, so only the length, 18 + 5000 = 5018
    // bytes, can be the reason for refusal. The string must outlive the table, which keeps a
    // pointer into it.
    const std::string huge = "true quila chan 7 " + std::string(5000, 'x');
    // A line is applied whole or not at all: "true quila chan" names a known platform, but the
    // missing market number leaves the platform at none and the channel at its default. Two words
    // are enough, as "true kelm" shows; once a channel is given, a market must follow. 99999999999
    // is refused because it exceeds 2147483647, the largest 32-bit integer.
    const Case cases[] = {
        {"true quila chan 77\n", true, nullptr, "chan", 77, SDKPlatformType::quila},
        {huge.c_str(), true, "longer than 4096 bytes", "drelvan", 0, SDKPlatformType::none},
        {huge.c_str(), false, "longer than 4096 bytes", "drelvan", 0, SDKPlatformType::none},
        {"false PWRUX other 5", false, nullptr, "other", 5, SDKPlatformType::pwrux},
        {"true nosdk", true, nullptr, "drelvan", 0, SDKPlatformType::none},
        {"false nosdk ignored 9", true, nullptr, "drelvan", 0, SDKPlatformType::none},
        {"true kelm", true, nullptr, "drelvan", 0, SDKPlatformType::kelm},
        {"true", true, "at least two words", "drelvan", 0, SDKPlatformType::none},
        {"yes quila chan 7", true, "must be true or false", "drelvan", 0, SDKPlatformType::none},
        {"true nosuch chan 7", false, "names no SDK platform", "drelvan", 0, SDKPlatformType::none},
        {"true quila chan", true, "without a market number", "drelvan", 0, SDKPlatformType::none},
        {"true quila chan 7x", true, "is not a 32-bit integer", "drelvan", 0, SDKPlatformType::none},
        {"true quila chan 99999999999", true, "is not a 32-bit integer", "drelvan", 0, SDKPlatformType::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row needs its own initialisation, an empty log and no configuration left by the row
        // before; without this only the first row's Init would do anything.
        Fresh();
        (c.inFile ? readonly : resources).Write("txt/sdkConfig.txt", c.line);
        ZebSDKInterface::Instance()->Init();
        EXPECT_EQ(ServerConfig::m_channel, c.channel);
        EXPECT_EQ(ServerConfig::m_market, c.market);
        EXPECT_EQ(SDKPlatform::CUR_PLATFORM, c.platform);
        EXPECT_EQ(ZebSDKInterface::Instance()->GetSDKPlatformType(), static_cast<int32_t>(c.platform));
        EXPECT_EQ(bridge.CallsOf("Init").size(), 1u);  // the native SDK was started either way
        // The single error must give the reason and also name the source, the file's path or the
        // text resource, so that a bad line can be found.
        if (c.error) {
            EXPECT_EQ(InitReports(), 0);
            EXPECT_EQ(log.Count(c.error), 1);
            EXPECT_EQ(log.Count(engine::LogType::Error,
                                c.inFile ? readonly.File("txt/sdkConfig.txt") : "the text resource txt/sdkConfig"),
                      1);
        } else {
            EXPECT_EQ(InitReports(), 1);
            EXPECT_EQ(SDKPlatform::ChannelID, std::to_string(c.market));
            EXPECT_EQ(log.Count(c.inFile ? "SDKInterface Create using wwwSdkConfig="
                                         : "SDKInterface Create using TextAsset SdkConfig="),
                      1);
        }
        // Once per process: a second Init does nothing.
        ZebSDKInterface::Instance()->Init();
        // The second Init is counted on the bridge as well as in the log, because after a refused
        // line the log count stays at zero whether or not Init ran again.
        EXPECT_EQ(bridge.CallsOf("Init").size(), 1u);
        EXPECT_EQ(InitReports(), c.error ? 0 : 1);
    }
}

TEST_F(SdkBridgeTest, MissingConfigurationStopsWithoutAReport) {
    EXPECT_EQ(ZebSDKInterface::Instance()->GetSDKPlatformType(), 0);  // before Init
    ZebSDKInterface::Instance()->Init();
    EXPECT_EQ(InitReports(), 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "SDKInterface 未读取到sdkConfig配置文件"));
    // The object that receives native messages is made even when the configuration is missing, and
    // it survives scene changes.
    EXPECT_TRUE(SDKInterface::Exists());
    EXPECT_TRUE(engine::GameObject::Find("SDKInterface")->IsDontDestroyOnLoad());
}

TEST_F(SdkBridgeTest, NativeInitFailureReachesTheCallerExceptOnPc) {
    readonly.Write("txt/sdkConfig.txt", "true quila chan 7");
    // The bridge now behaves as if the application had no such method. The exception passes
    // through Init before the success report, so a usable configuration line alone doesn't produce
    // one.
    bridge.Missing("Init");
    EXPECT_THROW(ZebSDKInterface::Instance()->Init(), host::NativeMethodMissing);
    EXPECT_EQ(InitReports(), 0);
    EXPECT_EQ(bridge.LiveHandles(), 0);  // the activity handle was given back

    for (engine::RuntimePlatform pc :
         {engine::RuntimePlatform::WindowsPlayer, engine::RuntimePlatform::WindowsEditor}) {
        Fresh();
        engine::Application::SetPlatform(pc);
        readonly.Write("txt/sdkConfig.txt", "true quila chan 7");
        // This has to follow Fresh, whose TearDown resets the bridge. With no activity to call, a
        // PC build must still read its configuration and report success.
        bridge.noActivity = true;
        ZebSDKInterfaceWindows().Init();
        EXPECT_EQ(InitReports(), 1);
    }
    // A call that fails for another reason fails on PC too.
    bridge.noActivity = false;
    // The platform is still WindowsEditor from the last pass of the loop, so this is a PC call.
    // Only the absence of the native side is tolerated there; an error raised by a native method
    // that exists still reaches the caller, and the handle is given back all the same.
    bridge.Fail("LoginOut", "boom");
    EXPECT_THROW(ZebSDKInterface::Instance()->Logout(), host::NativeCallError);
    EXPECT_EQ(bridge.LiveHandles(), 0);
}

TEST_F(SdkBridgeTest, GetChannelIDByBuild) {
    readonly.Write("txt/sdkConfig.txt", "true quila chan 77");
    ZebSDKInterface::Instance()->Init();
    ZebSDKInterfaceDefault none;
    EXPECT_EQ(ZebSDKInterface::Instance()->GetChannelID(), "77");  // any other build: the market
    EXPECT_EQ(none.GetChannelID(), "");

    // The package type decides which id is returned. GlobalPath is reset after each change so that
    // the new type is the one in force.
    GameData::getInstance()->Save(GameData::key_packgeType, 1);
    GlobalPath::ResetForTests();
    EXPECT_EQ(ZebSDKInterface::Instance()->GetChannelID(), "77");  // no internal id kept
    // No reset is needed after saving the id itself: the next call already returns it.
    GameData::getInstance()->Save(GameData::key_internal_channel_id, "inner");
    EXPECT_EQ(ZebSDKInterface::Instance()->GetChannelID(), "inner");

    // Package type 4 with the external test flag set takes the external id, although "inner" is
    // still stored. The iOS variant follows the same choice.
    GameData::getInstance()->Save(GameData::key_packgeType, 4);
    GameData::getInstance()->Save(GameData::key_external_test, "1");
    GameData::getInstance()->Save(GameData::key_external_channel_id, "outer");
    GlobalPath::ResetForTests();
    EXPECT_EQ(ZebSDKInterface::Instance()->GetChannelID(), "outer");
    EXPECT_EQ(ZebSDKInterfaceIOS().GetChannelID(), "outer");
}

TEST_F(SdkBridgeTest, VariantsCallTheBridgeAndLogTheirLines) {
    ZebExtraGameData role;
    role.roleID = "r1";
    ZebParams pay;
    pay.productId = "p";
    ZebWebParams web;
    web.url = "u";
    web.caption = "c";
    web.width = 3;
    web.height = 4;
    // The name is used to build the expected log line and the native method to check the bridge.
    // They are separate because they can differ, as with Logout, which calls LoginOut.
    struct Op {
        const char* name;
        const char* nativeMethod;  // on the Android variant, or null
        std::function<void(ZebSDKInterface&)> run;
    };
    // The lambdas that take a record hold it by reference, so the role, pay and web records above
    // must stay alive while the table is used.
    const std::vector<Op> ops = {
        {"Login", "Login", [](ZebSDKInterface& z) { z.Login(); }},
        {"Logout", "LoginOut", [](ZebSDKInterface& z) { z.Logout(); }},
        {"CreateRole", "CreateRole", [&](ZebSDKInterface& z) { z.CreateRole(role); }},
        {"UpdatePlayerInfo", "UpdatePlayerInfo", [&](ZebSDKInterface& z) { z.UpdatePlayerInfo(role); }},
        {"UpdateLevel", "UpdateLevel", [&](ZebSDKInterface& z) { z.UpdateLevel(role); }},
        {"Pay", "Pay", [&](ZebSDKInterface& z) { z.Pay(pay); }},
        {"OpenWeb", nullptr, [&](ZebSDKInterface& z) { z.OpenWeb(web); }},
        {"QuitApplication", nullptr, [](ZebSDKInterface& z) { z.QuitApplication(); }},
        {"AddMethod", "AddMethod", [](ZebSDKInterface& z) { z.AddMethod("m", "x=1"); }},
    };
    ZebSDKInterfaceIOS ios;
    ZebSDKInterfaceWindows windows;
    ZebSDKInterfaceDefault none;
    struct Variant {
        const char* name;
        ZebSDKInterface* facade;
        bool bridged;
    };
    // One table serves four variants. The Default one has no bridge behind it, so each operation
    // must leave its log line and nothing else.
    for (Variant v :
         {Variant{"SDKInterfaceAndroid", ZebSDKInterface::Instance(), true}, Variant{"SDKInterfaceIOS", &ios, true},
          Variant{"SDKInterfaceWindows", &windows, true}, Variant{"SDKInterfaceDefault", &none, false}}) {
        for (const Op& op : ops) {
            SCOPED_TRACE(std::string(v.name) + "." + op.name);
            // Both recorders are emptied for each operation, so the counts below belong to that
            // one call and the first recorded call is its own.
            bridge.Reset();
            log.Clear();
            op.run(*v.facade);
            const bool windowsOnlyLogs =
                std::string(v.name) == "SDKInterfaceWindows" && std::string(op.name) == "AddMethod";
            // A native call is expected only if the variant has a bridge and the operation has a
            // native method, with AddMethod on Windows as the one exception. OpenWeb and
            // QuitApplication therefore give zero on each variant.
            const size_t expected = (v.bridged && op.nativeMethod && !windowsOnlyLogs) ? 1 : 0;
            EXPECT_EQ(bridge.Calls().size(), expected);
            if (expected) {
                EXPECT_EQ(bridge.Calls()[0].method, op.nativeMethod);
            }
            EXPECT_EQ(log.Count(engine::LogType::Warning, std::string(v.name) + "." + op.name + "() -------- "), 1);
        }
    }
    // The suffixes the lines carry.
    log.Clear();
    // In the role's line, unset texts print as nothing and unset numbers as 0, which gives
    // "r1,,0,0,,,0,0,,,". For OpenWeb the variants differ: Windows writes out the fields, while
    // Android writes only the record's type name.
    ZebSDKInterface::Instance()->CreateRole(role);
    windows.OpenWeb(web);
    ZebSDKInterface::Instance()->OpenWeb(web);
    none.AddMethod("m", "x=1");
    EXPECT_EQ(log.Count("SDKInterfaceAndroid.CreateRole() -------- playerInfo=r1,,0,0,,,0,0,,,"), 1);
    EXPECT_EQ(log.Count("SDKInterfaceWindows.OpenWeb() -------- param=caption c url u width 3 height 4"), 1);
    EXPECT_EQ(log.Count("SDKInterfaceAndroid.OpenWeb() -------- param=ZebWebParams"), 1);
    EXPECT_EQ(log.Count("SDKInterfaceDefault.AddMethod() -------- param=x=1"), 1);
    // The bridge was last reset for the final pass of the loop, the Default variant's AddMethod,
    // so this list covers that call and the one just above.
    const auto added = bridge.CallsOf("AddMethod");
    ASSERT_TRUE(added.empty());  // the Default variant only logs

    // This client makes the Android variant whatever the platform.
    for (engine::RuntimePlatform p : {engine::RuntimePlatform::IPhonePlayer, engine::RuntimePlatform::WindowsPlayer,
                                      engine::RuntimePlatform::WindowsEditor}) {
        engine::Application::SetPlatform(p);
        log.Clear();
        ZebSDKInterface::Instance()->QuitApplication();
        EXPECT_EQ(log.Count("SDKInterfaceAndroid.QuitApplication() -------- "), 1);
    }
}

TEST_F(SdkBridgeTest, PayAndRoleJsonAgainstPython) {
    // The role's JSON carries the centre server although the record has no such value set here; it
    // is taken from ServerConfig when the JSON is built.
    ServerConfig::m_center_server = "centre:81";
    ZebParams pay;
    pay.productId = "gem_60";
    pay.productName = "六十颗 \"gems\"";
    pay.price = 6;
    pay.coinNum = 60;
    pay.orderType = 2;
    // Set to prove that it isn't used: the order id that goes out is a generated number. The
    // extension likewise doesn't appear in the JSON.
    pay.orderID = "ignored";
    pay.extension = "not sent";
    ZebSDKInterface::Instance()->Pay(pay);
    const auto paid = bridge.CallsOf("Pay");
    ASSERT_EQ(paid.size(), 1u);
    const std::string payJson = Arg(paid[0], 0);

    ZebExtraGameData role;
    role.roleID = "9001";
    role.roleLevel = 12;
    role.serverID = 3;
    role.moneyNum = 500;
    role.vip = 2;
    role.roleCTime = "1700000000";
    role.power = "1234";
    ZebSDKInterface::Instance()->UpdateLevel(role);
    const auto levelled = bridge.CallsOf("UpdateLevel");
    ASSERT_EQ(levelled.size(), 1u);

    // An independent parser reads both texts and returns them as lists of key and value pairs, so
    // the order of the keys and the type of each value are checked too, and not just the content.
    const auto answers = oracle::Ask("json_pairs_oracle.py", {payJson, Arg(levelled[0], 0)});
    ASSERT_EQ(answers.size(), 2u);
    // The order number is the product id, the milliseconds and one digit 1-9.
    const std::string order = SDKInterface::OrderNumber(pay);
    EXPECT_TRUE(std::regex_match(order, std::regex("gem_60[0-9]{13,}[1-9]"))) << order;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(answers[0], m, std::regex("\\[\"orderID\",\"(gem_60[0-9]{13,}[1-9])\"\\]")))
        << answers[0];
    EXPECT_EQ(answers[0], "[[\"money\",6],[\"coinNum\",60],[\"orderID\",\"" + m[1].str() +
                              "\"],[\"productName\",\"\\u516d\\u5341\\u9897 \\\"gems\\\"\"],[\"productID\",\"gem_60\"],"
                              "[\"orderType\",2]]");
    // Texts that were never set go out as null and not as "", while numbers go out without quotes.
    // For example, roleName is null and vip is 2.
    EXPECT_EQ(answers[1],
              "[[\"roleId\",\"9001\"],[\"roleName\",null],[\"roleLevel\",12],[\"rolePower\",\"1234\"],"
              "[\"serverId\",3],[\"serverName\",null],[\"serverSTime\",null],[\"gold\",500],[\"vip\",2],"
              "[\"factionName\",null],[\"CreateRoleTime\",\"1700000000\"],[\"center_server\",\"centre:81\"]]");
    // Sending a role also leaves its creation time in the static field of SDKInterface.
    EXPECT_EQ(SDKInterface::CreateRoleTime, "1700000000");
}

TEST_F(SdkBridgeTest, MessagesOfEveryTypeReachTheScripts) {
    BuildRecorder();
    readonly.Write("txt/sdkConfig.txt", "true quila chan 77");
    ZebSDKInterface::Instance()->Init();
    ServerConfig::m_center_server = "centre";
    engine::DeviceFacts::SetSystemMemorySize(4096);
    // Level 50 on a scale of 200 is 25 percent, the value that a phone information message reports
    // to the scripts.
    bridge.battery = {50, 200};
    struct Case {
        std::string msg;
        std::vector<std::string> calls;
    };
    // The number before the first ';' selects the action and everything after it is the body, so
    // "2;token=a;b&uid=7" keeps its second ';'. Types 2 and 6 both act as a login. An unknown
    // number, a type that isn't a number and a text without a separator are dropped without a call
    // to the scripts.
    const std::vector<Case> cases = {
        {"0;anything", {}},
        {"5;", {}},
        {"1;4g", {}},
        {"2;token=a;b&uid=7", {"OnLoginSuc(token=a;b&uid=7)", "OnUseZebParams()"}},
        {"6;token=x", {"OnLoginSuc(token=x)", "OnUseZebParams()"}},
        {"2;", {}},
        {"3;Pixel~14~aa:bb~2048~imei-5", {"OnBatteryChanged(25)"}},
        {"3;Pixel~14~aa:bb~lots", {}},
        {"3;Pixel~14", {}},
        {"4;", {"OnLogout()"}},
        {"7;x", {}},
        {"-1;x", {}},
        {"x;y", {}},
        {"no separator", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        host::NativeBridge::SendMessage("SDKInterface", "OnMessage", c.msg);
        // The message is sent first and the frame lets it take effect; Calls then empties the
        // script's list, so each row sees only its own calls.
        Frame();
        EXPECT_EQ(Calls(), c.calls);
    }
    EXPECT_EQ(SDKInfo::netState, "4g");
    // These values come from the one complete type 3 message. The later ones, with "lots" for the
    // memory or with too few fields, were refused and left them unchanged.
    EXPECT_EQ(SDKInfo::phoneModel, "Pixel");
    EXPECT_EQ(SDKInfo::availMemory, 2048);
    EXPECT_EQ(SDKInfo::totalMemory, 4096);
    EXPECT_EQ(SDKInfo::batteryLevel, 25);
    EXPECT_EQ(ServerConfig::IMEI, "imei-5");
    // The single error belongs to "2;", a login with an empty body.
    EXPECT_EQ(log.Count("ZebSDKCallback.OnLoginSuc() error -------- token="), 1);
    // Login data never reaches the log.
    EXPECT_EQ(log.Count("token=a"), 0);
    EXPECT_EQ(log.Count("uid=7"), 0);
    // The session check of a login, HTTPS with its values encoded.
    host::NativeBridge::SendMessage("SDKInterface", "OnMessage", "2;token=x");
    Frame();
    EXPECT_EQ(ServerConfig::m_serverURL, "https://centre/vemk/api/check_session.php?token=x&package=77&v=");
    // A blank becomes %20 and a slash %2F, but the existing escape %41 isn't encoded a second
    // time. The keys and their separators stay as they are, and the channel id 77 is appended as
    // the package.
    SDKPlatform::analytical("token=a b/c&uid=%41");
    EXPECT_EQ(ServerConfig::m_serverURL,
              "https://centre/vemk/api/check_session.php?token=a%20b%2Fc&uid=%41&package=77&v=");
    // The stored switch is looked up on each call, so the next address already starts with plain
    // http.
    GameData::getInstance()->Save(SDKPlatform::key_session_check_http, true);
    SDKPlatform::analytical("t=1");
    EXPECT_EQ(ServerConfig::m_serverURL, "http://centre/vemk/api/check_session.php?t=1&package=77&v=");
}

TEST_F(SdkBridgeTest, NamedCallsFromTheNativeSide) {
    BuildRecorder();
    // The messages below are addressed to the Main Camera by name, and the callback must exist to
    // take them.
    ASSERT_NE(ZebSDKCallback::getInstance(), nullptr);
    struct Case {
        const char* method;
        std::string text;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"OnPaySuc", "{\"order\":\"o-1\"}", {"OnPaySuc({\"order\":\"o-1\"})"}},
        {"OnWifiSignalChanged", "3", {"OnWifiSignalChanged(3)"}},
        {"OnMobileSignalChanged", "2", {}},  // not on a carrier network
        {"OnLogout", "", {"OnLogout()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        host::NativeBridge::SendMessage("Main Camera", c.method, c.text);
        Frame();
        EXPECT_EQ(Calls(), c.calls);
    }
    // The same text that was dropped in the table now gets through, because the reachability at
    // the moment of delivery decides.
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    host::NativeBridge::SendMessage("Main Camera", "OnMobileSignalChanged", "2");
    Frame();
    EXPECT_EQ(Calls(), std::vector<std::string>{"OnMobileSignalChanged(2)"});
    EXPECT_EQ(log.Count("o-1"), 0);  // the pay result stays out of the log
}

TEST_F(SdkBridgeTest, OneBackPressIsOneReportAndOneExit) {
    BuildRecorder();
    SDKInterface::Create();
    // Empties the list so that only calls made after the key press are compared.
    Calls();
    engine::Input::InjectKeyDown(engine::Key::Escape);
    // The key stays down for three frames and is then up for three more; reacting to the held
    // state instead of the press would report and exit more than once.
    Step(3);
    engine::Input::InjectKeyUp(engine::Key::Escape);
    Step(3);
    mgr->onUpdate();
    EXPECT_EQ(Calls(), std::vector<std::string>{"OnBackPressed()"});
    EXPECT_EQ(bridge.CallsOf("Exit").size(), 1u);
    // The Home key asks for an exit as well, which brings the total to two.
    engine::Input::InjectKeyPress(engine::Key::Home);
    Step(1);
    EXPECT_EQ(bridge.CallsOf("Exit").size(), 2u);
}

TEST_F(SdkBridgeTest, PushSwitch) {
    struct Case {
        std::optional<std::string> answer;
        bool open;
    };
    // Only the exact text "false" switches push off. "False" and a missing answer both leave it
    // on, so a native side that can't answer doesn't silence notifications.
    for (const Case& c : {Case{"false", false}, Case{"False", true}, Case{"true", true}, Case{std::nullopt, true}}) {
        bridge.Answer("GetPushOpen", c.answer);
        EXPECT_EQ(SDKInterface::GetShieldPush(), c.open) << c.answer.value_or("<none>");
    }
}

TEST_F(SdkBridgeTest, ScriptsReachTheFacadeAndBuildRecords) {
    // The list is read when the Lua state is built, so it has to be replaced before Build.
    services.bindList = [] {
        return script::BindList{{"CLuaManager", &RegisterCLuaManager},
                                {"ZebSDKInterface", &RegisterZebSDKInterface},
                                {"ZebSDKInterfaceDefault", &RegisterZebSDKInterfaceDefault},
                                {"ZebExtraGameData", &RegisterZebExtraGameData},
                                {"ZebParams", &RegisterZebParams}};
    };
    // The script makes a record both by calling the class and through New, and leaves its findings
    // in globals that are read after the build. The failing Logout comes last inside pcall, so its
    // error ends up in err without stopping main.
    WriteScript("main", R"lua(
function main()
    local d = ZebExtraGameData()
    d.roleID = "r9"; d.roleLevel = 4
    ZebSDKInterface.Instance:CreateRole(d)
    local p = ZebParams.New()
    p.productId = "x"; p.price = 3
    ZebSDKInterface.Instance:Pay(p)
    platformType = ZebSDKInterface.Instance:GetSDKPlatformType()
    ZebSDKInterfaceDefault():Login()
    unsetName = d.roleName == nil
    ok, err = pcall(function() ZebSDKInterface.Instance:Logout() end)
end)lua");
    // Set before Build because main runs during it.
    bridge.Fail("LoginOut", "native exception");
    ASSERT_TRUE(Build());
    EXPECT_EQ(bridge.CallsOf("CreateRole").size(), 1u);
    EXPECT_EQ(bridge.CallsOf("Pay").size(), 1u);
    // Zero, because no Init has run and no platform is chosen.
    EXPECT_EQ(Global("platformType"), 0);
    EXPECT_EQ(log.Count("SDKInterfaceDefault.Login() -------- "), 1);
    EXPECT_EQ(GlobalText("unsetName"), "<nil>");  // a boolean reads as no string
    EXPECT_NE(GlobalText("err").find("native exception"), std::string::npos);
}

TEST_F(SdkBridgeTest, HeadlessRunConfiguresTheBridgeFromJson) {
    BuildRecorder();
    std::string why;
    // The text covers each kind of setting: fixed answers, missing methods, battery and version
    // values, replies tied to a call and messages sent without one.
    ASSERT_TRUE(bridge.Configure(R"({"answers": {"GetPushOpen": "false"}, "missing": ["Exit"],
        "battery": {"level": 30, "scale": 60}, "versionCode": 12,
        "replies": {"Login": [{"object": "SDKInterface", "method": "OnMessage", "text": "6;uid=2"}]},
        "messages": [{"object": "SDKInterface", "method": "OnMessage", "text": "2;uid=1", "after": 0},
                     {"object": "SDKInterface", "method": "OnMessage", "text": "4;", "after": 0}]})",
                                 &why))
        << why;
    EXPECT_FALSE(SDKInterface::GetShieldPush());
    EXPECT_THROW(SDKInterface::Exit(), host::NativeMethodMissing);
    // Level 30 on a scale of 60 is 50 percent.
    EXPECT_EQ(AndroidUtil::GetBatteryLevel(), 50);
    EXPECT_EQ(AndroidUtil::GetVersionCode(), 12);
    Frame();
    EXPECT_TRUE(Calls().empty());  // no bridge object yet: the messages wait for it
    SDKInterface::Create();
    // Once the object exists, the waiting messages arrive in the order in which they were listed,
    // the login before the logout.
    Frame();
    Frame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OnLoginSuc(uid=1)", "OnUseZebParams()", "OnLogout()"}));
    Frame();
    EXPECT_TRUE(Calls().empty());  // each is sent once
    // A reply follows each call of its method.
    for (int i = 0; i < 2; ++i) {
        ZebSDKInterface::Instance()->Login();
        Frame();
        EXPECT_EQ(Calls(), (std::vector<std::string>{"OnLoginSuc(uid=2)", "OnUseZebParams()"}));
    }

    // The four texts fail in different ways: the root is an array, an answer is a number, a
    // message has no method, and the JSON breaks off. Each must be refused with a reason.
    for (const char* bad : {"[1]", "{\"answers\": {\"Init\": 3}}", "{\"messages\": [{\"object\": \"x\"}]}", "{"}) {
        SCOPED_TRACE(bad);
        why.clear();
        EXPECT_FALSE(bridge.Configure(bad, &why));
        EXPECT_FALSE(why.empty());
    }
    EXPECT_FALSE(SDKInterface::GetShieldPush());  // what was set stays
}

}  // namespace
