// The second PC channel: launcher and cloud modes from command lines, the
// window embedding and its watcher, the pay page, the statistics and role
// reports, and the engine-library channel with the stub libraries' call
// records and guard bytes.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "host/RecordingWindowSystem.h"
#include "support/HttpPeer.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/platform/GameRuxChannelAPI.h"
#include "system/platform/GameRuxEngineChannelAPI.h"
#include "system/platform/GameRuxEngineChannelAPI_lua.h"
#include "system/platform/GameRuxMsgHandler.h"
#include "system/platform/PlatformFixture.h"

namespace {

using host::RecordedWindow;
using host::RecordingWindowSystem;
using nlohmann::json;
using platformtest::PlatformFixture;

// The loop variable is unsigned char because a signed one would make c >> 4 negative for bytes
// from 0x80 up, as in UTF-8 text, and index outside kHex.
std::string Hex(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// Evaluates a Python expression over the text t and returns what it yields. The text travels as
// hex digits, so quotes, '&' and spaces in it never reach the shell. The expression itself is
// placed inside a double-quoted shell word, so it must not contain double quotes, '$' or
// backticks. Nothing is stripped from the output, because sys.stdout.write adds no newline.
std::string Py(const std::string& expr, std::string_view t) {
    const std::string cmd =
        "python3 -c \"import base64,json,sys,urllib.parse; t=bytes.fromhex(sys.argv[1]).decode('utf-8'); "
        "sys.stdout.write(" +
        expr + ")\" '" + Hex(t) + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

// Decodes a recorded form body into a JSON list of [name, value] pairs. A list rather than an
// object keeps the field order and repeated names, so tests can check positions, and blank values
// are kept too. An empty result from Py makes json::parse throw, which fails the test.
json FormOf(const json& request) {
    return json::parse(Py("json.dumps(urllib.parse.parse_qsl(base64.b64decode(t).decode(), keep_blank_values=True))",
                          request["body_b64"].get<std::string>()));
}

// The stub libraries' test controls, reached through the same loaded copy
// the channels use.
struct Stub {
    // For a library that is already loaded, dlopen returns the same handle and raises its
    // reference count, so a call made by a channel is visible in the records read here. RTLD_LOCAL
    // keeps the two stubs' symbols out of the global scope.
    explicit Stub(const char* file) {
        handle = dlopen((std::string(GAME_NATIVE_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~Stub() {
        if (handle) dlclose(handle);
    }
    template <typename F>
    F* Fn(const char* name) const {
        // The caller supplies the exact function type, which nothing checks, and dlsym gives null
        // for an unknown name, so both must match the stub library.
        return reinterpret_cast<F*>(dlsym(handle, name));
    }
    // The library hands out its record as one text with a line per call. Splitting it gives the
    // calls in order, so back() is the latest one.
    std::vector<std::string> Calls(const char* fn) const {
        std::vector<std::string> out;
        std::istringstream in(Fn<const char*()>(fn)());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Stays null when loading fails, which SetUp checks before a function is looked up.
    void* handle = nullptr;
};

// Prepares each test with a local HTTP peer, two stub libraries, recorded windows and a fake pay
// page, so that a channel runs its real code against them. The settings have to be saved before a
// test calls StartUp or GetInstance, and a test that needs another channel id calls UseChannel
// first. The process end is replaced by a recorder, so a quit shows up in endStatus instead of
// ending the test program.
class GameRuxTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
        // The script has to be written before Build. Its callback turns the answer table into one
        // text such as "GRux(0,101,b,3,nil)", where nil marks a field that was not set.
        WriteScript("main", std::string(platformtest::kRecorder) + R"lua(
sdk_action = {}
function sdk_action.GRuxReplaceBadWordBack(t)
    calls[#calls + 1] = "GRux(" .. tostring(t.ret) .. "," .. tostring(t.resultID) .. "," .. tostring(t.orgMsg) ..
        "," .. tostring(t.orgScene) .. "," .. tostring(t.result) .. ")"
end
)lua");
        ASSERT_TRUE(Build());
        ASSERT_TRUE(http.Ok());
        // A fatal failure in SetUp keeps the test body from running, so the bodies may use the
        // stubs without checking the handles again.
        ASSERT_TRUE(cloud.handle && engineLib.handle) << dlerror();
        // The call records and switches live in the libraries, which may stay loaded from one test
        // to the next, so they are reset here.
        cloud.Fn<void()>("RuxCloudStub_Reset")();
        engineLib.Fn<void()>("RuxEngineStub_Reset")();
        GameData* data = GameData::getInstance();
        for (const char* key : {PCChannelSettings::key_rux_login_url, PCChannelSettings::key_rux_center_url,
                                PCChannelSettings::key_rux_engine_center_url, PCChannelSettings::key_rux_stats_url})
            data->Save(key, http.Url(""));
        data->Save(PCChannelSettings::key_rux_pay_page_url, "https://pay.example");
        data->Save(PCChannelSettings::key_rux_native_dir, GAME_NATIVE_DIR);
        data->Save(PCChannelSettings::key_rux_browser_path, writable.Path() + "/WebBrowser");
        data->Save(PCChannelSettings::key_rux_gid, "G7");
        data->Save(PCChannelSettings::key_rux_pay_key, "PAYKEY0123456789abcdefghijklmnop");
        UseChannel("3040001");
        // A fake pay page: writes its arguments, then waits to be ended.
        writable.Write("WebBrowser", "#!/bin/sh\necho \"$@\" >> \"$0.log\"\nexec sleep 30\n");
        // The script needs the execute bit to be started directly. It logs to its own path plus
        // ".log", which BrowserLog reads, and its exec keeps the process id, so killing the
        // recorded pid ends the sleep itself rather than leaving it behind.
        std::filesystem::permissions(writable.Path() + "/WebBrowser", std::filesystem::perms::owner_all);
        for (const char* p : {"/t/gameinfo/log", "/apip/payVb304S00/sendRole", "/apil/a30400"})
            http.Route(p, json::array({{{"body", "ok"}}}));
        // -1 stands for "not ended" and differs from the 0 of a normal quit. It is set before the
        // hook is installed, so an early call is not overwritten.
        endStatus = -1;
        engine::Application::SetProcessEnd([this](int status) { endStatus = status; });
    }
    // The watcher is released first, since it could otherwise still reach the process-end hook,
    // which captures this fixture. The hook is removed next and the channel instances are dropped
    // after that, all before the base fixture is torn down.
    void TearDown() override {
        if (GameRuxChannelAPI::instance && GameRuxChannelAPI::instance->msgHandler)
            GameRuxChannelAPI::instance->msgHandler->Release();
        engine::Application::SetProcessEnd(nullptr);
        GameRuxChannelAPI::instance = nullptr;
        GameRuxEngineChannelAPI::ResetForTests();
        PlatformFixture::TearDown();
    }
    // Switches the channel for whatever is created afterwards. GlobalPath is reset after the saves
    // so that it does not go on using values from the earlier channel.
    void UseChannel(const char* id) {
        GameData::getInstance()->Save(GameData::key_packgeType, 1);
        GameData::getInstance()->Save(GameData::key_internal_channel_id, id);
        GlobalPath::ResetForTests();
    }
    // Keeps stepping until the path has had at least n requests in total, or gives up after ten
    // seconds and returns false. The count is not per call: to wait for a second request, pass 2.
    bool WaitHttp(const std::string& path, size_t n) {
        return StepUntilReal([&] { return http.RequestsFor(path).size() >= n; }, std::chrono::seconds(10));
    }
    // Returns one line per started page, holding its arguments. Before the first start there is no
    // file, the stream fails to open and the list is empty.
    std::vector<std::string> BrowserLog() {
        std::ifstream in(writable.Path() + "/WebBrowser.log");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // The launcher's main window 1000, its child 1312 that the game lives
    // in, and the game's own window 500 (beside another process's window).
    void LauncherWindows() {
        // The first three values are the parent, thread and process id. Window 7 belongs to
        // process 99 and comes first in an enumeration, so code looking for the game's window has
        // to compare process ids to arrive at 500 instead of taking the first one.
        auto& ws = RecordingWindowSystem::Default();
        ws.AddWindow(7, {0, 9, 99, {}, 0, 0, 0, 0, 1, true});
        ws.AddWindow(1000, {0, 3, 77, {0, 0, 1280, 800}, 0, 0, 1280, 800, 1, true});
        ws.AddWindow(1312, {1000, 3, 77, {0, 0, 1024, 768}, 0, 0, 1024, 768, 1, false});
        ws.AddWindow(500, {0, 1, RecordingWindowSystem::kOwnProcess, {}, 10, 10, 640, 480, 1, true});
    }

    support::HttpPeer http;
    // Loaded when the fixture is constructed, before SetUp, and closed after TearDown, so the
    // handles are valid in both.
    Stub cloud{"libRuxGameCloudSdk.so"}, engineLib{"libRuxGameEngine.so"};
    // Atomic because the hook may run on the watcher's thread while the test thread polls the
    // value.
    std::atomic<int> endStatus{-1};
};

TEST_F(GameRuxTest, LauncherModeReadsItsArgumentsAndEmbedsTheGameWindow) {
    LauncherWindows();
    // The second argument is the launcher window's handle in decimal, and the third holds
    // name=value pairs joined by '&'. The pair "other" has no field to go to and is passed over,
    // and the '|' inside exts is kept as it is.
    engine::CommandLine::SetArgs({"game.exe", "1312", "gkey=g1&uid=77&skey=S5&exts=pc|3&other=1"});
    GameRuxChannelAPI* api = GameRuxChannelAPI::GetInstance();
    EXPECT_EQ(api->GetGameObject()->GetName(), "GameRuxChannalAPI");
    EXPECT_TRUE(api->GetGameObject()->GetComponent<WindowsRatio>());
    api->StartUp();
    EXPECT_EQ(api->hWndParent, 1312);
    EXPECT_EQ(api->gkey, "g1");
    EXPECT_EQ(api->loginUid, "77");
    EXPECT_EQ(api->sid, "S5");
    EXPECT_EQ(api->exts, "pc|3");
    EXPECT_TRUE(api->IsClientLogin());
    EXPECT_FALSE(api->isCloud);
    EXPECT_TRUE(log.Contains("GameRuxChannalAPI Init Length 3"));

    auto& ws = RecordingWindowSystem::Default();
    // The channel creates this one named event, and only when it has a launcher window: the tests
    // with handle 0 expect none.
    EXPECT_EQ(ws.EventNames(), std::vector<std::string>{"Global\\WDClient"});
    RecordedWindow game;
    ASSERT_TRUE(ws.FindWindow(500, game));
    // The window started at 10,10 with 640 by 480 and no parent. It must now be a child of 1312,
    // moved to the origin and given that window's size.
    EXPECT_EQ(game.parent, 1312u);
    EXPECT_EQ(game.showState, GameRuxMsgHandler::SW_SHOWMINIMIZED);
    EXPECT_EQ(game.x, 0);
    EXPECT_EQ(game.y, 0);
    EXPECT_EQ(game.width, 1024);
    EXPECT_EQ(game.height, 768);
    ASSERT_TRUE(api->msgHandler && api->msgHandler->Watching());

    // The game keeps running while the launcher lives; closing its main
    // window ends the game at the next poll.
    const uint64_t polls = api->msgHandler->Polls();
    // Waiting for two more polls ensures that at least one ran from start to finish after the
    // count was read, with the launcher intact.
    ASSERT_TRUE(StepUntilReal([&] { return api->msgHandler->Polls() >= polls + 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(endStatus, -1);
    // Only the main window is removed. Window 1312 still exists, so the watcher gets past its
    // first check and stops at the missing parent, which is the reason expected in the log below.
    ws.DestroyWindow(1000);
    const uint64_t atClose = api->msgHandler->Polls();
    ASSERT_TRUE(StepUntilReal([&] { return endStatus != -1; }, std::chrono::seconds(10)));
    EXPECT_EQ(endStatus, 0);
    // At most the poll under way when the window went, then the next one.
    EXPECT_LE(api->msgHandler->Polls(), atClose + 2);
    Step(2);  // lines from the watcher are written on the main thread
    EXPECT_TRUE(log.InOrder({"pwnd GetParent null", "Application.Quit"})) << log.Dump();
}

// Breaks the chain from the launcher window to its parent at three places and expects a different
// reason for each. The windows are changed before the handler is constructed, so its very first
// poll must find the fault and end the game.
TEST_F(GameRuxTest, WatcherReasons) {
    struct Case {
        const char* name;
        std::function<void(RecordingWindowSystem&)> change;
        const char* reason;
    };
    // Adding a window under an existing handle replaces its record. That is how the second case
    // takes the parent away from 1312 and the third sets the thread id of 1000 to 0.
    const Case cases[] = {
        {"launcher window gone", [](auto& ws) { ws.DestroyWindow(1312); }, "GetWindowThreadProcessId null"},
        {"a top-level launcher window",
         [](auto& ws) {
             ws.AddWindow(1312, {0, 3, 77, {}, 0, 0, 0, 0, 1, false});
         },
         "pwnd GetParent null"},
        {"parent without a thread",
         [](auto& ws) {
             ws.AddWindow(1000, {0, 0, 77, {}, 0, 0, 0, 0, 1, true});
         },
         "pwnd GetWindowThreadProcessId null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset and the standard windows come before the change, so no case inherits the
        // damage of the one before.
        RecordingWindowSystem::Default().Reset();
        LauncherWindows();
        c.change(RecordingWindowSystem::Default());
        endStatus = -1;
        GameRuxMsgHandler h(1312, std::chrono::milliseconds(5));
        ASSERT_TRUE(StepUntilReal([&] { return endStatus != -1; }, std::chrono::seconds(10)));
        EXPECT_EQ(h.Polls(), 1u);
        // The log line is written on the main thread, so one step is needed before it can be
        // found.
        Step(1);
        // The log is not cleared between cases, and the third reason contains the first one's
        // text. The first case therefore has to stay ahead of the third to prove anything.
        EXPECT_TRUE(log.Contains(c.reason));
        h.Release();
        // A second release must be accepted, since a handler can be released both by its owner and
        // at teardown.
        h.Release();
    }
    // Handle 0: no event, no window moved, no thread.
    RecordingWindowSystem::Default().Reset();
    LauncherWindows();
    GameRuxMsgHandler none(0);
    EXPECT_FALSE(none.Watching());
    EXPECT_TRUE(RecordingWindowSystem::Default().EventNames().empty());
    RecordedWindow game;
    ASSERT_TRUE(RecordingWindowSystem::Default().FindWindow(500, game));
    EXPECT_EQ(game.parent, 0u);
    none.Release();
}

TEST_F(GameRuxTest, OnlyTheProgramArgumentReadsNothing) {
    LauncherWindows();
    engine::CommandLine::SetArgs({"game.exe"});
    GameRuxChannelAPI* api = GameRuxChannelAPI::GetInstance();
    api->StartUp();
    EXPECT_EQ(api->hWndParent, 0);
    EXPECT_TRUE(api->loginUid.empty());
    // The handler is created even without a launcher handle; it just does not watch. Cloud mode
    // without its token differs, as its test shows: there no handler is created.
    ASSERT_TRUE(api->msgHandler);
    EXPECT_FALSE(api->msgHandler->Watching());
    EXPECT_TRUE(RecordingWindowSystem::Default().EventNames().empty());
}

// Runs three rewrites of the token through the cloud library. The buffer is passed with a capacity
// of 6, the five characters of "abc-1" and the terminating zero, so a replacement can be at most
// as long as the original.
TEST_F(GameRuxTest, CloudModeHasTheTokenRewrittenWithinItsCapacity) {
    UseChannel("30410001");
    struct Case {
        const char* name;
        const char* replacement;
        bool overrun;
        const char* token;
    };
    // Without a replacement the stub changes the token to upper case. "longer-than-five" has 16
    // characters and does not fit, so the old token stays. In the overrun case the replacement
    // equals the original, so there the error line is what shows that the overrun was noticed.
    const Case cases[] = {
        {"in place", nullptr, false, "ABC-1"},
        {"a longer token is refused", "longer-than-five", false, "abc-1"},
        {"an overrun is caught", "abc-1", true, "abc-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.Fn<void()>("RuxCloudStub_Reset")();
        if (c.replacement) cloud.Fn<void(const char*)>("RuxCloudStub_SetToken")(c.replacement);
        cloud.Fn<void(int)>("RuxCloudStub_SetOverrun")(c.overrun);
        // Dropping the instance makes GetInstance build a new channel, which then reads the new
        // arguments in StartUp.
        GameRuxChannelAPI::instance = nullptr;
        log.Clear();
        engine::CommandLine::SetArgs({"game.exe", "--token=abc-1"});
        GameRuxChannelAPI* api = GameRuxChannelAPI::GetInstance();
        api->StartUp();
        EXPECT_TRUE(api->isCloud);
        EXPECT_EQ(api->token, c.token);
        EXPECT_EQ(cloud.Calls("RuxCloudStub_Calls"), std::vector<std::string>{"GetTokenBuff(abc-1,6)"});
        EXPECT_EQ(log.Count(engine::LogType::Error, "wrote past its token buffer"), c.overrun ? 1 : 0);
        // The token must not appear in the log in either spelling, not even when the rewrite
        // fails.
        EXPECT_FALSE(log.Contains("abc-1"));
        EXPECT_FALSE(log.Contains("ABC-1"));
        EXPECT_FALSE(api->msgHandler->Watching());
    }
    // The login carries the cloud payload.
    GameRuxChannelAPI::instance->Login();
    ASSERT_TRUE(WaitHttp("/apil/a30400", 1));
    // [0][1] is the value of the first form field, and DecodeString undoes the channel's own
    // encoding of it.
    const auto payload =
        PCChannalBase::DecodeString(FormOf(http.RequestsFor("/apil/a30400")[0])[0][1].get<std::string>());
    EXPECT_EQ(payload, R"({"protocol":30400,"package":30410001,"token":"abc-1"})");
    // Without the token argument nothing is created.
    GameRuxChannelAPI::instance = nullptr;
    engine::CommandLine::SetArgs({"game.exe"});
    GameRuxChannelAPI::GetInstance()->StartUp();
    EXPECT_FALSE(GameRuxChannelAPI::instance->msgHandler);
}

TEST_F(GameRuxTest, PayStartsItsOwnPayPageAndEndsOnlyThat) {
    // Handle 0 means no watcher. The space in the uid is there to show that values are encoded on
    // their way into the form and the page address.
    engine::CommandLine::SetArgs({"game.exe", "0", "gkey=g1&uid=u 7&skey=S5"});
    GameRuxChannelAPI* api = GameRuxChannelAPI::GetInstance();
    api->StartUp();
    http.Route("/apip/payVb304S00/getSign", json::array({{{"body", R"({"result":1,"data":"SI&GN"})"}}}));
    // A process of the same name that this client did not start.
    const pid_t stranger = fork();
    if (stranger == 0) {
        execl((writable.Path() + "/WebBrowser").c_str(), "WebBrowser", "stranger", nullptr);
        _exit(127);
    }
    // The order is split at spaces. Counting from 0, part 0 is the amount, 4 the pid, 6 the extra
    // value and 7 the rid. exts_cp then joins the channel id, pid, extra value and rid with '|'.
    api->Pay("6 0 x x 30410002 x ext1 r9");
    ASSERT_TRUE(StepUntilReal([&] { return BrowserLog().size() >= 2; }, std::chrono::seconds(10)));
    const json sign = FormOf(http.RequestsFor("/apip/payVb304S00/getSign").at(0));
    EXPECT_EQ(sign, json::parse(R"([["uid","u 7"],["skey","S5"],["amount","6"],["rid","r9"],["pid","30410002"],
                                   ["exts_cp","3040001|30410002|ext1|r9"]])"));
    std::string address;
    // The two processes may write their lines in either order, so the page's address is found by
    // content, not by position.
    for (const std::string& l : BrowserLog())
        if (l != "stranger") address = l;
    // Parsing the query gives "SI&GN" back only if the '&' was percent-encoded in the address;
    // otherwise the signature would break into two parts.
    EXPECT_EQ(Py("json.dumps(urllib.parse.parse_qsl(urllib.parse.urlsplit(t).query))", address),
              R"([["uid", "u 7"], ["platform", "wan"], ["gkey", "g1"], ["skey", "S5"], ["amount", "6"], )"
              R"(["rid", "r9"], ["pid", "30410002"], ["sign", "SI&GN"], ["exts_cp", "3040001|30410002|ext1|r9"]])");
    EXPECT_EQ(address.rfind("https://pay.example/mini.html?", 0), 0u);
    ASSERT_EQ(api->Browsers().size(), 1u);
    const pid_t first = api->Browsers()[0];

    api->Pay("6 0 x x 30410002 x ext1 r9");
    ASSERT_TRUE(StepUntilReal([&] { return BrowserLog().size() >= 3; }, std::chrono::seconds(10)));
    // A new pay ends the page before it, so the list still holds one process.
    ASSERT_EQ(api->Browsers().size(), 1u);
    EXPECT_NE(api->Browsers()[0], first);
    // Signal 0 only asks whether the process exists. A child that has ended but was not waited for
    // still counts as existing, so a failure here needs the reaping as well as the kill.
    EXPECT_NE(kill(first, 0), 0);     // ours was ended and reaped
    EXPECT_EQ(kill(stranger, 0), 0);  // the other one lives on
    // The test started this process itself, so it has to end it and collect it.
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);

    // Answers other than result 1 end the pay after the log line.
    http.Route("/apip/payVb304S00/getSign",
               json::array({{{"body", R"({"result":0})"}, {"times", 1}}, {{"status", 500}, {"body", "x"}}}));
    api->Pay("6 0 x x p x e r");
    // The second of these gets the status 500 answer, because the first route entry is used up
    // after one request.
    api->Pay("6 0 x x p x e r");
    api->Pay("6 0 too short");
    // The count includes the two successful pays above. The request with too few parts is sent and
    // answered like the others, so it brings the total to four.
    ASSERT_TRUE(StepUntilReal([&] { return log.Count("pay getSign res ") >= 4; }, std::chrono::seconds(10)));
    // Gives a page that was wrongly started the chance to show up before the log is counted.
    Step(3);
    EXPECT_EQ(BrowserLog().size(), 3u);
    EXPECT_EQ(http.RequestsFor("/apip/payVb304S00/getSign").size(), 4u);
    api->OnApplicationQuit();
    EXPECT_TRUE(api->Browsers().empty());
}

// In cloud mode the signed order is handed to the library as JSON, and no page process is started.
TEST_F(GameRuxTest, CloudPayGoesThroughTheLibrary) {
    UseChannel("30410001");
    engine::CommandLine::SetArgs({"game.exe", "--token=t1"});
    GameRuxChannelAPI* api = GameRuxChannelAPI::GetInstance();
    api->StartUp();
    // The cloud arguments carry only a token, so the uid that a login would bring is set by hand.
    api->loginUid = "q1";
    // The result is the text "1" here and the number 1 in the launcher test; both must count as
    // success.
    http.Route("/apip/payVb304S00/getSign", json::array({{{"body", R"({"result":"1","data":"S"})"}}}));
    api->Pay("6 0 x x p1 x e r");
    ASSERT_TRUE(StepUntilReal([&] { return log.Contains("Pay web Res :0"); }, std::chrono::seconds(10)));
    const auto calls = cloud.Calls("RuxCloudStub_Calls");
    ASSERT_EQ(calls.size(), 2u);
    // calls[0] is the token request from StartUp. The record of the pay has nine characters before
    // its JSON argument and a closing bracket after it, so size - 9 - 1 characters remain.
    const json pay = json::parse(calls[1].substr(9, calls[1].size() - 10));
    EXPECT_NE(pay["payurl"].get<std::string>().find("?uid=q1&platform=wan&is_new=yes&gkey=ruxcloud&"),
              std::string::npos);
    EXPECT_EQ(pay["qid"], "q1");
    EXPECT_EQ(pay["amount"], "6");
    EXPECT_EQ(pay["is_new"], "yes");
    // The first part is the cloud channel's id, which UseChannel set, instead of the 3040001 from
    // SetUp.
    EXPECT_EQ(pay["exts_cp"], "30410001|p1|e|r");
    EXPECT_TRUE(BrowserLog().empty());
    EXPECT_TRUE(api->Browsers().empty());
}

TEST_F(GameRuxTest, StatisticsAndRoleReports) {
    engine::CommandLine::SetArgs({"game.exe", "0", "gkey=g1&uid=77&skey=S5"});
    GameRuxChannelAPI* api = GameRuxChannelAPI::GetInstance();
    api->StartUp();
    // Replaces the server id from the command line, so the first report carries S6 and not S5.
    api->SetSeverAlias("S6");
    api->CreateRole("5 hero 3");
    ASSERT_TRUE(WaitHttp("/t/gameinfo/log", 1));
    // The fields are checked by index, so their order in the form is part of what this test fixes.
    json form = FormOf(http.RequestsFor("/t/gameinfo/log")[0]);
    ASSERT_EQ(form.size(), 12u);
    EXPECT_EQ(form[0], json::parse(R"(["interface","create_role"])"));
    EXPECT_EQ(form[1], json::parse(R"(["gid","G7"])"));
    EXPECT_EQ(form[2], json::parse(R"(["sid","S6"])"));
    EXPECT_EQ(form[3], json::parse(R"(["oldsid","S6"])"));  // no server answer yet
    EXPECT_EQ(form[4], json::parse(R"(["user","77"])"));
    EXPECT_EQ(form[5], json::parse(R"(["roleid","5"])"));
    EXPECT_EQ(form[6], json::parse(R"(["dept","38"])"));
    EXPECT_EQ(form[9], json::parse(R"(["rolename","hero"])"));

    // The route is set only now, so that the first report was made without a server answer. The
    // first request from here on gets both server ids, and the ones after it fail.
    http.Route("/apip/payVb304S00/reg_server", json::array({{{"body", R"({"sid":"S9","sid2":"S1"})"}, {"times", 1}},
                                                            {{"status", 500}, {"body", "x"}}}));
    api->UpdatePlayerInfo("5 hero 4");
    ASSERT_TRUE(WaitHttp("/t/gameinfo/log", 2));
    form = FormOf(http.RequestsFor("/t/gameinfo/log")[1]);
    EXPECT_EQ(form[0], json::parse(R"(["interface","login"])"));
    // The answer's sid and sid2 replace S6 in both fields, and the new sid stays in use: the role
    // report below sends S9 too.
    EXPECT_EQ(form[2], json::parse(R"(["sid","S9"])"));
    EXPECT_EQ(form[3], json::parse(R"(["oldsid","S1"])"));
    EXPECT_EQ(http.RequestsFor("/apip/payVb304S00/reg_server")[0]["query_pairs"],
              json::parse(R"([["role_id","5"],["uid","77"]])"));
    api->UpdatePlayerInfo("5 hero 4");
    ASSERT_TRUE(WaitHttp("/apip/payVb304S00/reg_server", 2));
    // The extra steps give an unwanted report time to arrive; without them the unchanged count
    // would prove little.
    Step(10);
    EXPECT_EQ(http.RequestsFor("/t/gameinfo/log").size(), 2u);  // the failed answer logs nothing

    // Counting from 0, parts 0 to 2 are the role id, name and level, 10 is the top value, 11 the
    // gender (2 becomes "w"), 12 the marriage and 13 the job. The letters a to g fill parts that
    // the report does not use.
    api->UpdateLevel("5,hero,9,a,b,c,d,e,f,g,1000,2,mate,mage");
    api->UpdateLevel("5,hero,9");
    ASSERT_TRUE(WaitHttp("/apip/payVb304S00/sendRole", 1));
    EXPECT_EQ(FormOf(http.RequestsFor("/apip/payVb304S00/sendRole")[0]),
              json::parse(R"([["qid","77"],["server_id","S9"],["playid","5"],["level","9"],["name","hero"],
                              ["topvalue","1000"],["gender","w"],["marry","mate"],["job","mage"],["rank","0"]])"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "UpdateLevel needs fourteen fields"));
}

// Adds nothing to the fixture; it gives the engine-library tests a suite name of their own with
// the same SetUp and TearDown.
class GameRuxEngineTest : public GameRuxTest {};

// Follows the library from start to release. GetInstance already initialises it and passes the
// game's window, so the windows have to be added first; Login then fetches the launch parameters,
// and QuitApplication releases the engine object.
TEST_F(GameRuxEngineTest, TheLibraryGivesTheLaunchParametersAndThePayWindow) {
    LauncherWindows();
    GameRuxEngineChannelAPI* api = GameRuxEngineChannelAPI::GetInstance();
    EXPECT_TRUE(GameRuxEngineChannelAPI::m_bInit);
    EXPECT_EQ(GameRuxEngineChannelAPI::ptrWnd, 500u);
    EXPECT_TRUE(log.Contains("GameRuxEngineChannelAPI Init success"));
    api->Login();
    ASSERT_TRUE(WaitHttp("/apil/a30400", 1));
    const std::string params = "gkey=g1&uid=77&skey=S5&platform=wan&exts=pc|3";
    // The parameters are fetched in two calls: one without a buffer to learn the size, then one
    // with a buffer. The text has 45 characters, and the second call offers 47.
    EXPECT_EQ(engineLib.Calls("RuxEngineStub_Calls"),
              (std::vector<std::string>{"GameEngine_Init_f(ruxgame,2,500)", "GameEngine_GetInterface_f()",
                                        "IGetGameParam_f(engine,none,0)",
                                        "IGetGameParam_f(engine,buffer," + std::to_string(params.size() + 2) + ")"}));
    EXPECT_EQ(api->uid, "77");
    EXPECT_EQ(api->skey, "S5");
    EXPECT_EQ(GameRuxEngineChannelAPI::gkey, "g1");
    EXPECT_TRUE(api->IsClientLogin());
    // The launch parameters identify the player, so their full text must not be written to the
    // log.
    EXPECT_FALSE(log.Contains(params));
    EXPECT_EQ(PCChannalBase::DecodeString(FormOf(http.RequestsFor("/apil/a30400")[0])[0][1].get<std::string>()),
              R"({"protocol":30400,"uid":"77"})");

    // Here exts_cp is built from parts 2, 6 and 7 after the channel id, unlike the launcher
    // channel, which puts the pid from part 4 in second place.
    api->Pay("6 0 p2 x pid4 x p6 rid7");
    api->Pay("6 x p2 x pid4 x p6 rid7");  // the second part is no number
    EXPECT_EQ(engineLib.Calls("RuxEngineStub_Calls").back(),
              "BShowMiniPayWnd_f(engine,77,S5,6,rid7,pid4,3040001|p2|p6|rid7,PAYKEY0123456789abcdefghijklmnop)");
    api->QuitApplication();
    EXPECT_EQ(engineLib.Calls("RuxEngineStub_Calls").back(), "GameEngine_Release_f(engine)");
    EXPECT_FALSE(GameRuxEngineChannelAPI::m_bInit);
}

TEST_F(GameRuxEngineTest, AnOverrunningLibraryIsCaughtByTheGuardBytes) {
    // The switch is set after the reset in SetUp and before Login, where the buffer is filled.
    engineLib.Fn<void(int)>("RuxEngineStub_SetOverrun")(1);
    GameRuxEngineChannelAPI* api = GameRuxEngineChannelAPI::GetInstance();
    api->Login();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "the library wrote past its buffer"));
    EXPECT_TRUE(api->uid.empty());  // nothing read from a damaged buffer
}

TEST_F(GameRuxEngineTest, WithoutAnEngineObjectLoginStillGoesAndPayStops) {
    // Has to come before GetInstance, because the library is initialised there.
    engineLib.Fn<void(int, int)>("RuxEngineStub_SetInit")(1, 0);
    GameRuxEngineChannelAPI* api = GameRuxEngineChannelAPI::GetInstance();
    EXPECT_FALSE(GameRuxEngineChannelAPI::m_bInit);
    // With no engine object to supply launch parameters, Login must keep this value, and the
    // payload below shows that it does.
    api->uid = "set-by-script";
    api->Login();
    api->Pay("6 0 p2 x pid4 x p6 rid7");
    ASSERT_TRUE(WaitHttp("/apil/a30400", 1));
    // The loop looks at the complete record, because a pay call could be followed by others and
    // back() would miss it.
    for (const std::string& c : engineLib.Calls("RuxEngineStub_Calls"))
        EXPECT_EQ(c.find("BShowMiniPayWnd_f"), std::string::npos);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "pay without the engine library"));
    EXPECT_EQ(PCChannalBase::DecodeString(FormOf(http.RequestsFor("/apil/a30400")[0])[0][1].get<std::string>()),
              R"({"protocol":30400,"uid":"set-by-script"})");
}

TEST_F(GameRuxEngineTest, StatisticsKeepEachCallsValuesAndTheChatCheckAnswers) {
    GameRuxEngineChannelAPI* api = GameRuxEngineChannelAPI::GetInstance();
    api->uid = "77";
    api->sid = "S5";
    // The delay keeps both reports waiting for this answer at once, so values held in one shared
    // place would be overwritten by the second call. The server ids of "0" are not used: both
    // reports must fall back to the sid S5 and take only the ip from the answer.
    http.Route(
        "/apip/payVb304S00/serverids",
        json::array({{{"body", PCChannalBase::EncodeString(R"({"server_id":"0","reg_server_id":"0","ip":"1.2.3.4"})")},
                      {"delay", 0.3}}}));
    // CreateRole takes a JSON object, which lets the name contain a space; UpdatePlayerInfo takes
    // parts separated by spaces.
    api->CreateRole(R"({"roleId":"r1","serverId":"S5","roleName":"勇 者"})");
    api->UpdatePlayerInfo("r2 name 9");
    api->CreateRole("not json");
    ASSERT_TRUE(WaitHttp("/t/gameinfo/log", 2));
    // The two reports may arrive in either order, so they are looked up by their interface field
    // instead of by index.
    std::map<std::string, json> byInterface;
    for (const json& r : http.RequestsFor("/t/gameinfo/log")) {
        json q = json::object();
        for (const auto& pair : r["query_pairs"]) q[pair[0].get<std::string>()] = pair[1];
        byInterface[q["interface"]] = q;
    }
    ASSERT_EQ(byInterface.size(), 2u);
    EXPECT_EQ(byInterface["create_role"]["roleid"], "r1");
    EXPECT_EQ(byInterface["create_role"]["rolename"], "勇 者");
    EXPECT_EQ(byInterface["login"]["roleid"], "r2");
    EXPECT_EQ(byInterface["login"]["level"], "9");
    for (const auto& [name, q] : byInterface) {
        EXPECT_EQ(q["sid"], "S5") << name;
        EXPECT_EQ(q["oldsid"], "S5") << name;
        EXPECT_EQ(q["ip"], "1.2.3.4") << name;
        EXPECT_EQ(q["gid"], "G7") << name;
        EXPECT_EQ(q["dept"], "38") << name;
        EXPECT_EQ(q["user"], "77") << name;
    }
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "CreateRole needs a JSON object"));

    const std::string chat = "/apip/payVb304S00/checkChat";
    http.Route(chat, json::array({{{"body", "clean"}, {"times", 1}}, {{"status", 500}, {"body", "x"}}}));
    // The return value is the number that comes back to the script as resultID. It starts at 100
    // and rises by one per call, which lets a script match an answer to its message.
    EXPECT_EQ(api->ReplaceBadWord("hi &there", 2, "S5", "r1", "n", "1", "r2"), 100);
    // The first request must have arrived before the second is sent, because the prepared answers
    // are handed out in order of arrival.
    ASSERT_TRUE(WaitHttp(chat, 1));
    EXPECT_EQ(api->ReplaceBadWord("b", 3, "S5", "r1", "n", "1", "r2"), 101);
    ASSERT_TRUE(StepUntilReal([&] { return log.Count("RuxReplaceBadWord res ") == 2; }, std::chrono::seconds(10)));
    Step(2);
    EXPECT_EQ(http.RequestsFor(chat)[0]["query_pairs"],
              json::parse(R"([["server_id","S5"],["qid","77"],["roleid","r1"],["name","n"],["type","1"],
                              ["to_roleid","r2"],["content","hi &there"]])"));
    auto calls = Calls();
    // Sorted because the script callbacks need not come in the order of the calls; "GRux(0" sorts
    // before "GRux(nil".
    std::sort(calls.begin(), calls.end());
    // A failed request sets ret to 0 and leaves result unset. A good answer leaves ret unset and
    // passes the body as result.
    EXPECT_EQ(calls, (std::vector<std::string>{"GRux(0,101,b,3,nil)", "GRux(nil,100,hi &there,2,clean)"}));
}

TEST_F(GameRuxEngineTest, ScriptsReadThePayKeyButCannotSetItAndWindowCallsCheckTheirArguments) {
    LauncherWindows();
    GameRuxEngineChannelAPI::GetInstance();
    lua_State* L = mgr->m_LuaState;
    // The binding has to be registered before the script runs, since the script reaches the class
    // through its global name.
    RegisterGameRuxEngineChannelAPI(L);
    // The enumeration callback adds its extra argument 1 to each handle, so windows 7 and 500 are
    // seen as 8 and 501. It returns false at the second one, which ends the enumeration and makes
    // EnumWindows report false. The refused arguments are a negative handle, a fraction, a number
    // where a function belongs, a negative error code and a handle as large as 2^60.
    ASSERT_EQ(luaL_dostring(L, R"lua(
local api = GameRuxEngineChannelAPI.GetInstance()
probe_key = api.pay_key
api.uid = "from-script"
probe_ok = pcall(function() api.pay_key = "x" end)
local G = GameRuxEngineChannelAPI
parent = G.GetParent(1312)
seen = {}
stopped = not G.EnumWindows(function(h, l) seen[#seen + 1] = h + l; return #seen < 2 end, 1)
checks_refuse = not pcall(G.GetParent, -1) and not pcall(G.GetParent, 1.5) and not pcall(G.EnumWindows, 5, 1)
    and not pcall(G.SetLastError, -3) and not pcall(G.GetWindowThreadProcessId, 2^60)
)lua"),
              0)
        << lua_tostring(L, -1);
    lua_getglobal(L, "probe_key");
    EXPECT_STREQ(lua_tostring(L, -1), "PAYKEY0123456789abcdefghijklmnop");
    lua_getglobal(L, "probe_ok");
    EXPECT_FALSE(lua_toboolean(L, -1));
    // Removes both globals together; the text returned by lua_tostring is only sure to stay valid
    // while its value is on the stack.
    lua_pop(L, 2);
    for (const char* expr :
         {"return parent == 1000", "return stopped and #seen == 2 and seen[1] == 8 and seen[2] == 501",
          "return checks_refuse"}) {
        // Each expression leaves its one result on the stack, which is popped below so the next -1
        // refers to the new result.
        ASSERT_EQ(luaL_dostring(L, expr), 0);
        EXPECT_TRUE(lua_toboolean(L, -1)) << expr;
        lua_pop(L, 1);
    }
    // The script's assignment reached the C++ object, while its refused write left the pay key as
    // it was.
    EXPECT_EQ(GameRuxEngineChannelAPI::instance->uid, "from-script");
    EXPECT_EQ(GameRuxEngineChannelAPI::instance->GetPayKey(), "PAYKEY0123456789abcdefghijklmnop");
}

}  // namespace
