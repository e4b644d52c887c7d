// The game-hall channel against the hall's WebSocket peer and the channel
// server's HTTP peer: the launcher arguments, login, the signed report,
// buying, the marks, the chat check and the link's faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "host/RecordingWindowSystem.h"
#include "support/HttpPeer.h"
#include "support/PeerProcess.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/platform/Message.h"
#include "system/platform/PCChannalAPI.h"
#include "system/platform/PlatformFixture.h"

namespace {

using nlohmann::json;
using platformtest::PlatformFixture;
using XoGameMsg::MsgHandler;
using XoGameMsg::WebSocketClient;

// The no-secret check searches the log for these texts as substrings, so they must stay
// distinctive enough never to turn up in an ordinary log line.
constexpr const char* kId = "IDsecret55";
constexpr const char* kKey = "KEYsecret77";
constexpr const char* kPf = "PFsecret99";
constexpr const char* kSalt = "TestSaltOfTwentyChrs";

// The loop variable is unsigned so that bytes from 0x80 up shift to 0..15 and stay inside the
// table; 中, which is E4 B8 AD in UTF-8, becomes e4b8ad.
std::string Hex(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// A Python expression over the text t (handed over as hex of its bytes).
std::string Py(const std::string& expr, std::string_view t) {
    // The text travels as hex, so quotes, spaces or ampersands in it cannot break the shell line.
    // The expression itself sits inside double quotes and therefore must not contain double
    // quotes, dollar signs or backquotes; single quotes are fine.
    const std::string cmd =
        "python3 -c \"import base64,hashlib,json,sys,urllib.parse; t=bytes.fromhex(sys.argv[1]).decode('utf-8'); "
        "sys.stdout.write(" +
        expr + ")\" '" + Hex(t) + "'";
    FILE* p = popen(cmd.c_str(), "r");
    // An empty result has several meanings: popen failed, Python printed nothing, or Python
    // stopped with an error, since the exit status is not looked at.
    if (!p) return {};
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

// A recorded form body as Python reads it: [[name, value], ...].
json FormOf(const json& request) {
    // The peer records bodies as Base64, so t is plain ASCII here and is decoded inside Python.
    // Pairs stay in sending order, and keep_blank_values keeps fields such as an empty pid, which
    // would otherwise vanish and shift the indexes used by the tests.
    return json::parse(Py("json.dumps(urllib.parse.parse_qsl(base64.b64decode(t).decode(), keep_blank_values=True))",
                          request["body_b64"].get<std::string>()));
}
std::string BodyOf(const json& request) {
    return Py("base64.b64decode(t).decode()", request["body_b64"].get<std::string>());
}

// Appends to the calls table without creating it, so this chunk has to follow
// platformtest::kRecorder in the script. When the result list or its first entry is missing, the
// last value is written as nil.
const char* kBadWordRecorder = R"lua(
sdk_action = {}
function sdk_action.XoReplaceBadWordBack(t)
    local first = t.text_result_list_ and t.text_result_list_[1]
    calls[#calls + 1] = "XoReplaceBadWordBack(" .. tostring(t.ret) .. "," .. tostring(t.resultID) .. "," ..
        tostring(t.orgMsg) .. "," .. tostring(t.orgScene) .. "," .. tostring(first and first.word) .. ")"
end
)lua";

// Fixture with two peers: http plays the login and the api server, hall the WebSocket side. SetUp
// prepares settings and default answers but starts no channel; a test sets the command line and
// then gets the channel itself or through StartAgainstHall.
class PCChannalAPITest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
        WriteScript("main", std::string(platformtest::kRecorder) + kBadWordRecorder);
        ASSERT_TRUE(Build());
        ASSERT_TRUE(http.Ok());
        GameData* data = GameData::getInstance();
        // Both base addresses lead to the same peer, so tests tell login from api requests by path
        // alone.
        data->Save(PCChannelSettings::key_xo_login_url, http.Url(""));
        data->Save(PCChannelSettings::key_xo_api_url, http.Url(""));
        data->Save(PCChannelSettings::key_xo_goods_url, "https://img.example");
        data->Save(PCChannelSettings::key_xo_report_salt, kSalt);
        data->Save(PCChannelSettings::key_xo_app_id, 1234);
        data->Save(PCChannelSettings::key_xo_ws_timeout_ms, 2000);
        // The protocol test relies on this limit: its oversized message has 4096 bytes against
        // 1024 allowed here.
        data->Save(PCChannelSettings::key_xo_ws_max_message_bytes, 1024);
        data->Save(GameData::key_packgeType, 1);
        // The buying test depends on this id: product 302100050 loses the leading 3021 and is
        // ordered as 00050, while 13021 keeps its digits because 3021 is not at its front.
        data->Save(GameData::key_internal_channel_id, "3021");
        GlobalPath::ResetForTests();
        // Default answers for paths that many tests touch in passing, such as the report at
        // start-up. A test that cares about an answer sets its own route over these.
        for (const char* p :
             {"/apil/a30200", "/apip/payKd302S00/report2", "/apip/payKd302S00/rbl", "/apip/payKd302S00/level"})
            http.Route(p, json::array({{{"body", "ok"}}}));
    }
    void TearDown() override {
        // The pointer is static and outlives the test, so it is cleared to keep the next
        // GetInstance from returning the channel of a finished test.
        PCChannalAPI::instance = nullptr;
        PlatformFixture::TearDown();
    }
    // Starts the hall peer and the channel against it.
    PCChannalAPI* StartAgainstHall(std::vector<std::string> extra = {}) {
        // Assigning here also ends the peer of an earlier call, so each start counts connections
        // and messages from zero.
        hall = std::make_unique<support::PeerProcess>("hall_ws_peer.py");
        std::vector<std::string> args{"game.exe", "port" + std::to_string(hall->Port("ws")), std::string("id=") + kId,
                                      std::string("key=") + kKey, std::string("pfkey=") + kPf};
        // The extra arguments go last because a later argument wins over an earlier one of the
        // same name.
        args.insert(args.end(), extra.begin(), extra.end());
        // The arguments have to be in place before StartUp, which takes the port and the account
        // from them to connect.
        engine::CommandLine::SetArgs(args);
        PCChannalAPI* api = PCChannalAPI::GetInstance();
        api->StartUp();
        // Both ends are awaited: first the hall must have the connection, then frames run until
        // the channel itself has noticed the open link and logged it. Without the second wait a
        // command sent at once could still meet a closed link.
        EXPECT_TRUE(hall->Call({{"op", "wait"}, {"connections", 1}})["ok"].get<bool>());
        EXPECT_TRUE(StepUntilReal([&] { return api->msghander->IsOpen() && log.Contains("连接建立成功"); },
                                  std::chrono::seconds(10)));
        return api;
    }
    // Asking the peer does not empty its list, so repeated calls return the earlier texts again,
    // oldest first, and indexes stay stable within a test.
    std::vector<std::string> HallTexts() {
        std::vector<std::string> out;
        const json received = hall->Call({{"op", "received"}});
        for (const json& m : received["messages"]) out.push_back(m["text"]);
        return out;
    }
    // Runs frames until the hall has seen that many messages and connections.
    bool WaitHall(size_t messages, int connections = 1) {
        // Both numbers are lower bounds, so a test that forbids extra messages must check the
        // exact size afterwards. Connections are counted over the peer's life, closed ones
        // included: one drop and one reconnect give 2.
        return StepUntilReal(
            [&] {
                const json r = hall->Call({{"op", "received"}});
                return r["messages"].size() >= messages && r["connections"].get<int>() >= connections;
            },
            std::chrono::seconds(10));
    }
    // Returns once the peer has the requests, which is before the channel has necessarily handled
    // the answers. Tests that look at effects of an answer therefore run some more frames or wait
    // for a log line.
    bool WaitHttp(const std::string& path, size_t n) {
        return StepUntilReal([&] { return http.RequestsFor(path).size() >= n; }, std::chrono::seconds(10));
    }
    void ExpectNoSecretLogged() {
        for (const char* secret : {kId, kKey, kPf}) EXPECT_FALSE(log.Contains(secret)) << secret << "\n" << log.Dump();
    }

    support::HttpPeer http;
    // Null until StartAgainstHall or the test itself creates it, so HallTexts and WaitHall must
    // not be called earlier.
    std::unique_ptr<support::PeerProcess> hall;
};

// Init is to succeed only with a non-empty id and a port that can exist; key and pfkey are
// optional. Values that were read stay in the fields even when it fails, as with 99999.
TEST_F(PCChannalAPITest, LauncherArgumentsAreReadInOrderWithLaterOnesWinning) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int32_t port;
        // A null pointer means the argument was absent and the field stays nullopt; an empty
        // string means the name was given with nothing after it, as in id= below.
        const char *id, *key, *pf;
    };
    // The port number may follow the word directly or after an equals sign: port9480 and port=9480
    // both give 9480. The pfkey row guards against matching key= anywhere in the argument, which
    // would fill openKey too.
    const Case cases[] = {
        {{"game.exe", "port9480", "id=ab12", "key=k1", "pfkey=p1"}, true, 9480, "ab12", "k1", "p1"},
        {{"game.exe", "port=9480", "id=ab12"}, true, 9480, "ab12", nullptr, nullptr},
        {{"game.exe", "pfkey=x", "id=a", "port1"}, true, 1, "a", nullptr, "x"},  // pfkey sets only pfkey
        {{"game.exe", "key=x", "id=a", "port1"}, true, 1, "a", "x", nullptr},
        {{"game.exe", "port1", "port2", "id=a", "id=b"}, true, 2, "b", nullptr, nullptr},
        {{"game.exe", "portx", "id=ab12"}, false, 0, "ab12", nullptr, nullptr},  // no digit: port 0
        {{"game.exe", "port9480"}, false, 9480, nullptr, nullptr, nullptr},
        {{"game.exe", "port9480", "id="}, false, 9480, "", nullptr, nullptr},
        {{"game.exe", "port99999", "id=a"}, false, 99999, "a", nullptr, nullptr},  // no such port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        MsgHandler h(1, {});
        EXPECT_EQ(h.Init(c.args), c.ok);
        EXPECT_EQ(h.port, c.port);
        // The null check comes first because a std::string cannot be built from a null pointer.
        EXPECT_EQ(h.openID, c.id ? std::optional<std::string>(c.id) : std::nullopt);
        EXPECT_EQ(h.openKey, c.key ? std::optional<std::string>(c.key) : std::nullopt);
        EXPECT_EQ(h.pfkey, c.pf ? std::optional<std::string>(c.pf) : std::nullopt);
        // The address is compared for the successful rows alone; these have a non-null id, which
        // the concatenation needs.
        if (c.ok) {
            EXPECT_EQ(h.url, "ws://127.0.0.1:" + std::to_string(c.port) + "/websocket/" + c.id);
        }
    }
    MsgHandler empty(1, {});
    EXPECT_FALSE(empty.Init({}));
    EXPECT_TRUE(log.Contains("启动命令行参数为空! 请检查测试环境"));
    EXPECT_TRUE(log.Contains("未检查到openid和端口号! 请检查游戏是否配置了websocket启动"));
    // The log was not cleared since the table ran, so this covers the rows with ab12 as well.
    EXPECT_FALSE(log.Contains("ab12"));  // the account id is not logged
}

TEST_F(PCChannalAPITest, StartWithoutAccountShowsTheBoxAndSendsNothing) {
    engine::CommandLine::SetArgs({"game.exe", "port9480"});
    PCChannalAPI* api = PCChannalAPI::GetInstance();
    ASSERT_TRUE(api);
    EXPECT_EQ(api->GetGameObject()->GetName(), "PCChannalAPI");
    EXPECT_TRUE(api->GetGameObject()->IsDontDestroyOnLoad());
    EXPECT_TRUE(api->GetGameObject()->GetComponent<WindowsRatio>());
    EXPECT_EQ(PCChannalAPI::GetInstance(), api);
    api->StartUp();
    // Held by reference, so the box shown later by Login appears in the same list without fetching
    // it again.
    const auto& boxes = host::RecordingWindowSystem::Default().boxes;
    ASSERT_EQ(boxes.size(), 1u);
    // Nothing follows the equals sign because no id argument was given.
    EXPECT_EQ(boxes[0].text, Message::ToUtf16("启动失败，请重新启动游戏 msghander.openID="));
    EXPECT_EQ(boxes[0].caption, Message::ToUtf16("温馨提示"));
    EXPECT_EQ(boxes[0].type, 1);
    // Login without an account: the other box, no request.
    api->Login();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, Message::ToUtf16("连接不上大厅，请重新启动游戏"));
    EXPECT_TRUE(log.Contains("PCChannalAPI Login @@@@@@@@@ msghander.Connect() is false"));
    // Runs frames so that a request queued by StartUp or Login would have had time to reach the
    // peer before the empty list is checked.
    Step(5);
    EXPECT_TRUE(http.Requests().empty());
}

// Follows one session: the start-up mark, the scrambled login, the reply handed to the script and
// its sandbox kept, two signed reports, then the two logout reports.
TEST_F(PCChannalAPITest, LoginReportsSignedAndKeepsTheSandbox) {
    PCChannalAPI* api = StartAgainstHall();
    ASSERT_TRUE(WaitHttp("/apip/payKd302S00/rbl", 1));
    EXPECT_EQ(FormOf(http.RequestsFor("/apip/payKd302S00/rbl")[0]), json::parse(R"([["key","start_up"]])"));

    // The login reply must be scrambled just like the request, since the channel unscrambles it
    // before reading the sandbox. The route is set before Login so that the default ok is not what
    // it receives.
    http.Route("/apil/a30200",
               json::array({{{"body", PCChannalBase::EncodeString(R"({"sandbox":{"s":1},"is_new":1})")}}}));
    http.Route("/apip/payKd302S00/report2", json::array({{{"body", R"({"data":{"code":"200"}})"}}}));
    api->Login();
    ASSERT_TRUE(WaitHttp("/apip/payKd302S00/report2", 2));
    // Gives a surplus report the chance to arrive; the comparison of the actions below would then
    // show three entries.
    Step(3);
    const json login = http.RequestsFor("/apil/a30200").at(0);
    const json form = FormOf(login);
    ASSERT_EQ(form.size(), 1u);
    EXPECT_EQ(form[0][0], "data");
    const auto payload = PCChannalBase::DecodeString(form[0][1].get<std::string>());
    ASSERT_TRUE(payload);
    // Compared as text and not as JSON, so the order of the keys and the lack of spaces count too.
    EXPECT_EQ(*payload, R"({"protocol":30200,"package":30210001,"openid":"IDsecret55","openkey":"KEYsecret77"})");
    EXPECT_EQ(Calls().at(0), R"(OnLoginSuc({"sandbox":{"s":1},"is_new":1}))");
    EXPECT_EQ(api->sandbox, json::parse(R"({"s":1})"));

    // Each report is its own request: its own action, its own signature.
    std::vector<std::string> actions;
    for (const json& r : http.RequestsFor("/apip/payKd302S00/report2")) {
        const std::string body = BodyOf(r);
        EXPECT_EQ(r["headers"]["Content-Type"], "application/json");
        EXPECT_EQ(r["headers"]["version"], "1.0");
        // The signature is the upper-case MD5 of the body followed by the salt. It is computed
        // over the body exactly as received, because parsing and writing the JSON again could
        // change its bytes and so the hash.
        EXPECT_EQ(r["headers"]["signature"], Py("hashlib.md5(t.encode()).hexdigest().upper()", body + kSalt));
        const json j = json::parse(body);
        EXPECT_EQ(j["title"]["app_id"], "1234");
        // rfind with position 0 is a starts-with test: the sequence id has to begin with the
        // report's own timestamp.
        EXPECT_EQ(j["title"]["seq_id"].get<std::string>().rfind(j["title"]["timestamp"].get<std::string>(), 0), 0u);
        const std::string fields = j["data"][0]["log_fields"];
        EXPECT_EQ(j["data"][0]["log_name"], "log_common");
        EXPECT_NE(fields.find("&opopenid=IDsecret55&iworldid=1"), std::string::npos) << fields;
        EXPECT_EQ(fields.find("&onlinetime="), std::string::npos);
        EXPECT_EQ(fields.substr(0, 12), "dtEventTime=");
        EXPECT_EQ(fields.find(' '), std::string::npos);
        // The marker &actionid= is 10 characters long, so the single character behind it is taken,
        // here 1 or 2.
        actions.push_back(fields.substr(fields.find("&actionid=") + 10, 1));
    }
    // The two reports are separate requests and may arrive in either order, so they are sorted
    // before comparing.
    std::sort(actions.begin(), actions.end());
    EXPECT_EQ(actions, (std::vector<std::string>{"1", "2"}));

    // Logging out reports 13 then 9, both with the time online.
    http.Clear();
    http.Route("/apip/payKd302S00/report2", json::array({{{"body", "ok"}}}));
    api->LoginOut();
    // The records were cleared above, so the 2 counts the logout reports alone and not those of
    // the login.
    ASSERT_TRUE(WaitHttp("/apip/payKd302S00/report2", 2));
    for (const json& r : http.RequestsFor("/apip/payKd302S00/report2"))
        EXPECT_NE(BodyOf(r).find("&onlinetime="), std::string::npos);
    EXPECT_EQ(Calls().back(), "OnLogout()");
    ExpectNoSecretLogged();
}

// Three bad or incomplete replies in turn. The text 9 fails to unscramble, so the script hears
// nothing; the second unscrambles to {"x":1} and reaches the script but has no sandbox; the third
// is a failed request. None of them may lead to a report.
TEST_F(PCChannalAPITest, LoginRepliesThatDoNotUnscrambleOrHoldNoSandboxReportNothing) {
    PCChannalAPI* api = StartAgainstHall();
    http.Route("/apil/a30200", json::array({{{"body", "9"}, {"times", 1}},
                                            {{"body", PCChannalBase::EncodeString(R"({"x":1})")}, {"times", 1}},
                                            {{"status", 500}, {"body", "down"}}}));
    // One login at a time, each waiting for its request to arrive, so that the replies are used up
    // in the order of the route.
    for (int i = 0; i < 3; ++i) {
        api->Login();
        ASSERT_TRUE(WaitHttp("/apil/a30200", size_t(i + 1)));
        Step(5);
    }
    ASSERT_TRUE(
        StepUntilReal([&] { return log.Contains("PCChannalAPI Login request failed"); }, std::chrono::seconds(10)));
    Step(3);
    std::vector<std::string> logins;
    for (const std::string& c : Calls())
        if (c.rfind("OnLoginSuc", 0) == 0) logins.push_back(c);
    EXPECT_EQ(logins, std::vector<std::string>{R"(OnLoginSuc({"x":1}))"});  // only the one that unscrambled
    EXPECT_TRUE(http.RequestsFor("/apip/payKd302S00/report2").empty());
}

// Pay splits its text at spaces into five parts. For "6 60 unused 元宝 302100050" the order gets
// param 00050_6_60 (product without channel id, first number, second number) and payitem
// 302100050*60*1; the server's answer then travels to the hall as goodstokenurl.
TEST_F(PCChannalAPITest, BuyingGoesThroughTheServerThenTheHall) {
    PCChannalAPI* api = StartAgainstHall();
    // Set by hand because this test never logs in; the value comes back as "sandbox":0 in the
    // frame for the hall.
    api->sandbox = 0;
    // Answers are used in turn: a token once, an empty body once, and from then on a refusal.
    http.Route(
        "/apip/payKd302S00/buy_goods",
        json::array({{{"body", "/token/abc?x=1"}, {"times", 1}}, {{"body", ""}, {"times", 1}}, {{"body", "refused"}}}));
    api->Pay("6 60 unused 元宝 302100050");
    ASSERT_TRUE(WaitHttp("/apip/payKd302S00/buy_goods", 1));
    ASSERT_TRUE(WaitHall(1));
    EXPECT_EQ(FormOf(http.RequestsFor("/apip/payKd302S00/buy_goods")[0]),
              json::parse(R"([["openid","IDsecret55"],["openkey","KEYsecret77"],["pfkey","PFsecret99"],["pid",""],
                              ["param","00050_6_60"],["payitem","302100050*60*1"],["goodsmeta","元宝*获取元宝"],
                              ["goodsurl","https://img.example/data/xoimg/cz_yb00050.png"]])"));
    const std::string frame = HallTexts().at(0);
    // The raw text is compared because parsing would hide the spacing: the pay command has a space
    // after its colon and comma, while buy_vip below has none after its comma.
    ASSERT_EQ(frame.rfind("{\"cmd\":\"pay\", \"param\":\"", 0), 0u) << frame;
    const std::string param = json::parse(frame)["param"];
    EXPECT_EQ(Py("urllib.parse.unquote_plus(t)", param),
              R"({"action":"buy","appid":1234,"goodstokenurl":"/token/abc?x=1","sandbox":0,)"
              R"("openid":"IDsecret55","openkey":"KEYsecret77"})");
    // Decoding and encoding again must give the same text, which ties the frame to the exact
    // escapes that FormEncode makes.
    EXPECT_EQ(param, MsgHandler::FormEncode(Py("urllib.parse.unquote_plus(t)", param)));

    // An empty answer and a failure send nothing to the hall.
    api->Pay("6 60 unused 元宝 302100050");
    // Sent right after the Pay above without waiting, so either request may get the empty answer
    // and the other the refusal. That is why both log lines are awaited together.
    api->BuyGood("13021", 1, 10, "x");
    ASSERT_TRUE(StepUntilReal(
        [&] {
            return log.Contains("PCChannalAPI BuyGood 后台无响应") &&
                   log.Contains("PCChannalAPI BuyGood 失败返回 === refused");
        },
        std::chrono::seconds(10)));
    // The channel id is taken off the front only.
    std::set<std::string> params;
    // Index 4 is the param field. Three requests give two entries, because the two equal Pay calls
    // collapse in the set.
    for (const json& r : http.RequestsFor("/apip/payKd302S00/buy_goods")) params.insert(FormOf(r)[4][1]);
    EXPECT_EQ(params, (std::set<std::string>{"00050_6_60", "13021_1_10"}));

    // Product 100 is the VIP offer: the hall's command, no order.
    api->Pay("6 60 unused vip 100");
    // The last three words are address, width and height; what stands before them is the caption,
    // where the double space is reduced to one. A width that is no number, as in the later call,
    // is refused with an error.
    api->OpenWeb("Pay  Centre http://127.0.0.1/web 800 600");
    api->Pay("6 60 too short");
    api->OpenWeb("caption http://x wide 600");
    ASSERT_TRUE(WaitHall(3));
    // Extra frames let an unwanted fourth command show itself before the exact count is checked.
    Step(3);
    const auto texts = HallTexts();
    ASSERT_EQ(texts.size(), 3u);
    const json vip = json::parse(texts[1]);
    EXPECT_EQ(texts[1].rfind("{\"cmd\":\"buy_vip\",\"param\":\"", 0), 0u) << texts[1];
    EXPECT_EQ(Py("urllib.parse.unquote_plus(t)", vip["param"].get<std::string>()),
              R"({"action":"openVip","appid":1234,"openid":"IDsecret55","openkey":"KEYsecret77"})");
    EXPECT_EQ(texts[2],
              R"({"cmd":"open_web","url":"http://127.0.0.1/web","caption":"Pay Centre","width":800,"height":600})");
    // Still the three orders from above: neither the VIP offer nor the Pay with four words asked
    // the server.
    EXPECT_EQ(http.RequestsFor("/apip/payKd302S00/buy_goods").size(), 3u);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "PCChannalAPI pay needs"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "PCChannalAPI OpenWeb needs"));
    ExpectNoSecretLogged();
}

TEST_F(PCChannalAPITest, MarksAndTheChatCheck) {
    PCChannalAPI* api = StartAgainstHall();
    // The level is the third field between commas, here 42, and further fields are ignored. The
    // next two calls, with a missing and a non-numeric level, each log an error and send nothing.
    api->UpdateLevel("1,name,42,more");
    api->UpdateLevel("1,name");
    api->UpdateLevel("1,name,x");
    ASSERT_TRUE(WaitHttp("/apip/payKd302S00/level", 1));
    EXPECT_EQ(FormOf(http.RequestsFor("/apip/payKd302S00/level")[0]),
              json::parse(R"([["openid","IDsecret55"],["level","42"]])"));
    EXPECT_EQ(log.Count(engine::LogType::Error, "PCChannalAPI UpdateLevel"), 2);

    const std::string path = "/apip/payKd302S00/uic_fillter";
    // In order: a usable answer, a failed request, a body that is no JSON, and valid JSON whose
    // list holds a number where an object belongs.
    http.Route(path,
               json::array({{{"body", R"({"ret":1,"text":"**","text_result_list_":[{"word":"坏"}]})"}, {"times", 1}},
                            {{"status", 500}, {"body", "down"}, {"times", 1}},
                            {{"body", "not json"}, {"times", 1}},
                            {{"body", R"({"ret":1,"text_result_list_":[1]})"}}}));
    // The returned number identifies the check and comes back to the script as resultID; it starts
    // at 100 here and grows by one per call.
    EXPECT_EQ(api->XoReplaceBadWord("你好 &text=x", 3), 100);
    ASSERT_TRUE(WaitHttp(path, 1));
    // Waiting between the first calls ties answer one to 100 and answer two to 101. The last two
    // calls may swap answers, which does no harm because both of those answers are unusable.
    EXPECT_EQ(api->XoReplaceBadWord("b", 4), 101);
    ASSERT_TRUE(WaitHttp(path, 2));
    EXPECT_EQ(api->XoReplaceBadWord("c", 5), 102);
    EXPECT_EQ(api->XoReplaceBadWord("d", 6), 103);
    ASSERT_TRUE(StepUntilReal([&] { return log.Count("PCChannalAPI XoReplaceBadWord res result=") == 4; },
                              std::chrono::seconds(10)));
    Step(3);
    // The text holds a space, an ampersand and an equals sign, so it stays a single parameter only
    // if it was escaped in the query.
    EXPECT_EQ(http.RequestsFor(path)[0]["query_pairs"],
              json::parse(R"([["openid","IDsecret55"],["openkey","KEYsecret77"],["text","你好 &text=x"],)"
                          R"(["text_scene","3"]])"));
    auto calls = Calls();  // answers may finish in any order
    std::sort(calls.begin(), calls.end());
    // The failed request still calls the script, with ret 0, the original text and no word. The
    // two unusable bodies cause no call, so two entries remain from four checks.
    EXPECT_EQ(calls, (std::vector<std::string>{"XoReplaceBadWordBack(0,101,b,4,nil)",
                                               "XoReplaceBadWordBack(1,100,你好 &text=x,3,坏)"}));
    EXPECT_EQ(log.Count(engine::LogType::Error, "PCChannalAPI XoReplaceBadWord"), 2);
    ExpectNoSecretLogged();
}

TEST_F(PCChannalAPITest, ClosedLinkDropsCommandsButKeepsAPayForTheReconnect) {
    PCChannalAPI* api = StartAgainstHall();
    hall->Call({{"op", "close"}, {"reason", "bye"}});
    ASSERT_TRUE(StepUntilReal([&] { return !api->msghander->IsOpen() && log.Contains("连接关闭：bye"); },
                              std::chrono::seconds(10)));
    // An ordinary command on a closed link is logged and thrown away, not queued; the single text
    // at the end proves it.
    api->OpenVip();
    EXPECT_TRUE(log.Contains("连接已断开，消息发送失败"));
    // Calls the handler directly, so the payment needs no order from the HTTP server and meets the
    // closed link at once.
    api->msghander->pay("/token/1", 1);
    EXPECT_EQ(api->msghander->PendingPays(), 1u);
    api->ReconnectMsgHandler();
    // Zero messages makes this a wait for the second connection alone. The queue must then empty,
    // and after that the payment must arrive at the hall; each wait covers a later stage.
    ASSERT_TRUE(WaitHall(0, 2));
    ASSERT_TRUE(StepUntilReal([&] { return api->msghander->PendingPays() == 0; }, std::chrono::seconds(10)));
    ASSERT_TRUE(WaitHall(1, 2));
    const auto texts = HallTexts();
    ASSERT_EQ(texts.size(), 1u);  // the VIP command was dropped, the pay was not
    EXPECT_EQ(texts[0].rfind("{\"cmd\":\"pay\"", 0), 0u);
    // A refused quit opens the link again only when it is closed.
    api->ReconnectMsgHandler();
    Step(3);
    // Still 2: asking for a reconnect while the link is open must not open a third connection.
    EXPECT_EQ(hall->Call({{"op", "received"}})["connections"], 2);
}

TEST_F(PCChannalAPITest, AHallThatBreaksTheProtocolIsDisconnectedWithOneErrorLine) {
    struct Case {
        const char* name;
        json command;
        const char* line;
    };
    const Case cases[] = {
        {"oversized", {{"op", "big"}, {"bytes", 4096}}, "连接错误,错误信息"},
        {"malformed", {{"op", "garbage"}}, "连接错误,错误信息"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PCChannalAPI* api = StartAgainstHall();
        // Removes the start-up lines, so that the counts below concern the broken message alone.
        log.Clear();
        hall->Call(c.command);
        ASSERT_TRUE(StepUntilReal([&] { return !api->msghander->IsOpen() && log.Count(engine::LogType::Error) > 0; },
                                  std::chrono::seconds(10)));
        // A second error line for the same fault would come in these frames and break the exact
        // count of one.
        Step(5);
        EXPECT_EQ(log.Count(engine::LogType::Error), 1) << log.Dump();
        EXPECT_EQ(log.Count(engine::LogType::Error, c.line), 1);
        EXPECT_FALSE(log.Contains("收到大厅消息："));
        // Checks from the hall's side that the socket was really closed, not merely marked as
        // closed in the handler.
        EXPECT_TRUE(StepUntilReal(
            [&] {
                return hall->Call({{"op", "received"}})["open"] == 0;
            },
            std::chrono::seconds(10)));
        Fresh();
    }
}

// These handlers are made without the channel, so no component drives them and the wait conditions
// call Update themselves; without that their events would never reach the log.
TEST_F(PCChannalAPITest, RefusedAndSlowUpgradesAndNoServiceEndInAnErrorLine) {
    hall = std::make_unique<support::PeerProcess>("hall_ws_peer.py");
    hall->Call({{"op", "refuse"}, {"on", true}});
    MsgHandler refused(1, {2000, 1024});
    ASSERT_TRUE(refused.Init({"game", "port" + std::to_string(hall->Port("ws")), "id=a"}));
    ASSERT_TRUE(StepUntilReal(
        [&] {
            refused.Update();
            return log.Contains("Status Code from Server: 403 and Message: Forbidden ex: ");
        },
        std::chrono::seconds(10)))
        << log.Dump();

    MsgHandler none(1, {2000, 1024});
    ASSERT_TRUE(none.Init({"game", "port" + std::to_string(support::HttpPeer::ClosedPort()), "id=a"}));
    ASSERT_TRUE(StepUntilReal(
        [&] {
            none.Update();
            return log.Contains("连接错误,错误信息");
        },
        std::chrono::seconds(10)));

    // The refusal is switched off first, so that the delay is the one thing wrong with the next
    // upgrade.
    hall->Call({{"op", "refuse"}, {"on", false}});
    hall->Call({{"op", "slow"}, {"seconds", 3}});
    // The two earlier handlers left error lines that would satisfy the next wait immediately.
    log.Clear();
    // Allows 300 ms while the hall holds the upgrade for 3 seconds, so the time limit has to end
    // the attempt.
    MsgHandler slow(1, {300, 1024});
    ASSERT_TRUE(slow.Init({"game", "port" + std::to_string(hall->Port("ws")), "id=a"}));
    ASSERT_TRUE(StepUntilReal(
        [&] {
            slow.Update();
            return log.Count(engine::LogType::Error) > 0;
        },
        std::chrono::seconds(10)));
    EXPECT_FALSE(slow.IsOpen());
    EXPECT_FALSE(log.Contains("连接建立成功"));
}

TEST(WebSocketClient, OnlyLoopbackAddressesAreDialled) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:9480/websocket/ab12", true},
        {"ws://127.3.4.5:1/", true},
        {"ws://[::1]:80/x", true},
        {"ws://10.1.2.3:9480/websocket/a", false},
        {"ws://localhost:9480/", false},
        {"wss://127.0.0.1:1/", false},
        {"ws://127.0.0.1:0/", false},
        {"ws://127.0.0.1:65536/", false},
        {"ws://127.0.0.1/x", false},
        {"ws://127.0.0.1:80/a b", false},
    };
    for (const Case& c : cases) {
        std::string address, target;
        uint16_t port = 0;
        EXPECT_EQ(WebSocketClient::ParseLoopbackUrl(c.url, address, port, target), c.ok) << c.url;
    }
    WebSocketClient far("ws://10.1.2.3:9480/x", {});
    far.Connect();
    // The events are taken straight after Connect with no waiting, so the refusal has to be queued
    // inside the call itself.
    const auto events = far.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, WebSocketClient::EventKind::Error);
    EXPECT_FALSE(far.IsOpen());
    EXPECT_FALSE(far.Send("x"));
}

TEST(MsgHandlerFormEncode, KeepsTheUnreservedSetAndEncodesTheRest) {
    // A space becomes a plus, so a real plus must be written as %2B. Other characters are escaped
    // per UTF-8 byte with upper-case hex, which turns 中 into three escapes.
    EXPECT_EQ(MsgHandler::FormEncode("aZ09-_.!*() +/{\"中"), "aZ09-_.!*()+%2B%2F%7B%22%E4%B8%AD");
    const std::string sample = R"({"a":"b c","d":"中/+"})";
    // quote_plus would escape !, *, ( and ) by default; naming them as safe gives the same kept
    // set for this sample.
    EXPECT_EQ(MsgHandler::FormEncode(sample), Py("urllib.parse.quote_plus(t, safe='!*()')", sample));
}

}  // namespace
