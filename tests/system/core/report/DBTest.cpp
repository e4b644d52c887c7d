#include <atomic>
#include <map>
#include <regex>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "support/HttpPeer.h"
#include "support/Installed.h"
#include "support/ScriptQueryDouble.h"
#include "system/core/log/StartupBacklog.h"
#include "system/core/report/ErrorUpload.h"
#include "system/core/settings/SettingsFixture.h"

using namespace settingstest;
using engine::LogType;
using nlohmann::json;
using nlohmann::ordered_json;
using support::HttpPeer;

namespace {

const char* kLog = "/zt/logClient/";

std::string Md5Sum(const std::string& text) {
    std::string path = (fs::temp_directory_path() / ("md5in-" + std::to_string(::getpid()))).string();
    WriteFile(path, text);
    std::string cmd = "md5sum '" + path + "'";
    std::FILE* p = popen(cmd.c_str(), "r");
    char buf[128] = {};
    if (p) {
        if (!std::fgets(buf, sizeof buf, p)) buf[0] = 0;
        pclose(p);
    }
    fs::remove(path);
    return std::string(buf).substr(0, 32);
}

class DBFile : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        Ship(ordered_json{{"bigVersion", 3}, {"bundleVersionCode", 1}});
        GameData::getInstance()->Init();
        engine::GameObject::Create("Main Camera");
        DB::getInstance();
        Frames(1);  // the component starts and listens
    }
    std::string LogFile() const { return writable + "/output_log.txt"; }
};

class DBUpload : public DBFile {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.Ok());
        DBFile::SetUp();
        GameData* gd = GameData::getInstance();
        gd->Save("packgeType", 4);
        gd->Save("external_test", "1");  // release type, test host: the peer
        gd->Save("platformMacro", 13);
        gd->Save("miniVersion", 7);
        gd->Save("test_host", peer.HostPort());
        services.channel = ([] { return "ch&1"; });
        services.model = ([] { return "Pixel 7/Pro"; });
        services.availMemoryText = "2048";
        services.os = ([] { return "Android 14 (API 34)"; });
        answers = {{"biz_createRole_mgr.GetSerId", script::Value(12)},
                   {"biz_createRole_mgr.GetSerNickName", script::Value(std::string("服务器 #1&x=y"))},
                   {"globalValue.GetServerTime", script::Value(std::string("1700000000"))},
                   {"ava_myself.GetUid", script::Value(std::string("123456789012"))},
                   {"ava_myself.GetName", script::Value(std::string("名字 a+b"))},
                   {"ava_myself.GetZSLevelAndLevel", script::Value(88)}};
        scripts.answer = [this](const std::string& name, const std::vector<script::Value>&) {
            ++calls;
            auto it = answers.find(name);
            if (it == answers.end()) {
                engine::Log::Error("no script function " + name);
                return script::Value{};
            }
            return it->second;
        };
        peer.Route(kLog, json{{"body", "ok"}});
        DB::IsActiveHttp = true;
        DB::HTTP_INTERVAL = 0;
        Frames(1);  // the first frame with uploads on empties the cache
    }
    uint64_t Started() const { return engine::WebRequest::StartedCount(); }
    bool Uploaded(size_t n) {
        return FramesUntil(
            [&] { return engine::WebRequest::ActiveCount() == 0 && peer.RequestsFor(kLog).size() >= n; });
    }
    DB& db() { return *DB::getInstance(); }

    HttpPeer peer;
    ErrorUpload upload;
    support::Installed<LogUploadServices> uploadInstalled{&upload};
    support::ScriptQueryDouble scripts;
    std::map<std::string, script::Value> answers;
    int calls = 0;
};

}  // namespace

TEST_F(DBFile, RecordsAfterAHeaderWithByteOrderMark) {
    engine::Log::Warning("careful", "stack 1");
    engine::Log::Error("broken", "stack 2");
    std::string text = ReadFile(LogFile());
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    ASSERT_EQ(text.find("Create Time =============== "), 3u);
    size_t body = text.find("\n\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(text.substr(body + 2), "\nWarning careful\nstack 1\nError broken\nstack 2");
    EXPECT_EQ(text.find("\xEF\xBB\xBF", 3), std::string::npos);  // only the header has one
}

// The file starts afresh at exactly 10 MiB, not a byte later.
TEST_F(DBFile, RollsOverAtTenMebibytes) {
    for (uintmax_t size : {uintmax_t(10485759), uintmax_t(10485760)}) {
        SCOPED_TRACE(size);
        WriteFile(LogFile(), std::string(size, 'x'));
        engine::Log::Info("next");
        auto now = fs::file_size(LogFile());
        if (size < 10485760) {
            EXPECT_EQ(now, size + std::string("\nLog next\n").size());
        } else {
            std::string text = ReadFile(LogFile());
            EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
            EXPECT_LT(now, 200u);
            EXPECT_NE(text.find("\nLog next\n"), std::string::npos);
        }
    }
}

TEST_F(DBFile, SwitchOffKeepsOnlyErrorsAndExceptions) {
    DB::IsActive = false;
    engine::Log::Info("info");
    engine::Log::Warning("warn");
    engine::Log::Assert("assert");
    engine::Log::Error("err");
    engine::Log::Exception("exc", "trace");
    std::string text = ReadFile(LogFile());
    EXPECT_EQ(text.substr(text.find("\n\n") + 2), "\nError err\n\nException exc\ntrace");
    // The static calls say nothing at all.
    logs.clear();
    DB::Log("a");
    DB::LogWarning("b");
    DB::LogError("c");
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(DB::getInstance()->mLocalLogError.empty());
}

// Start-up logs before the log component starts listening (it starts a frame
// after it is made); those lines still reach the file, first and in order,
// on any thread, and once only.
class DBStartup : public SettingsFixture {};

TEST_F(DBStartup, LinesBeforeTheListenerReachTheFileFirst) {
    Ship(ordered_json{{"bigVersion", 3}, {"bundleVersionCode", 1}});
    StartupBacklog::Begin();
    engine::Log::Info("first start-up line");
    std::thread([] { engine::Log::Warning("from a worker"); }).join();
    GameData::getInstance()->Init();
    engine::GameObject::Create("Main Camera");
    DB::getInstance();
    engine::Log::Error("before the first frame");
    Frames(1);
    engine::Log::Info("after it listens");
    Frames(1);
    const std::string text = ReadFile(writable + "/output_log.txt");
    const size_t a = text.find("Log first start-up line"), b = text.find("Warning from a worker"),
                 c = text.find("Error before the first frame"), d = text.find("Log after it listens");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    ASSERT_NE(c, std::string::npos) << text;
    ASSERT_NE(d, std::string::npos) << text;
    EXPECT_LT(a, c);  // a worker's line reaches the log at the main thread's next frame
    EXPECT_LT(b, d);
    EXPECT_LT(c, d);
    EXPECT_EQ(text.find("Log first start-up line", a + 1), std::string::npos);  // once
    // Once the component listens, keeping stops for the rest of the run.
    StartupBacklog::Begin();
    engine::Log::Info("later");
    EXPECT_TRUE(StartupBacklog::Take().empty());
}

TEST(StartupBacklogTest, KeepsAtMostItsCapAndCountsTheRest) {
    StartupBacklog::Reset();
    StartupBacklog::Begin();
    for (size_t i = 0; i < StartupBacklog::kMaxLines + 5; ++i) engine::Log::Info("line " + std::to_string(i));
    const std::vector<StartupBacklog::Line> lines = StartupBacklog::Take();
    ASSERT_EQ(lines.size(), StartupBacklog::kMaxLines + 1);
    EXPECT_EQ(lines.front().condition, "line 0");
    EXPECT_EQ(lines[StartupBacklog::kMaxLines - 1].condition, "line " + std::to_string(StartupBacklog::kMaxLines - 1));
    EXPECT_EQ(lines.back().condition, "5 more start-up lines were not kept for the log file");
    EXPECT_EQ(lines.back().type, LogType::Warning);
    StartupBacklog::Reset();
}

TEST_F(DBFile, StaticCallsPrefixDateAndLevel) {
    logs.clear();
    DB::Log("hello");
    DB::LogWarning("hmm");
    DB::LogError("own");
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0].type, LogType::Log);
    EXPECT_EQ(logs[1].type, LogType::Warning);
    EXPECT_EQ(logs[2].type, LogType::Error);
    EXPECT_EQ(logs[0].text.substr(19), " -> Log: hello\n");
    EXPECT_EQ(logs[1].text.substr(19), " -> Warning: hmm\n");
    EXPECT_EQ(logs[2].text.substr(19), " -> Error: 打印信息，不是报错： own\n");
    // "yyyy/mm/dd hh:mm:ss"
    EXPECT_EQ(logs[0].text[4], '/');
    EXPECT_EQ(logs[0].text[13], ':');
}

TEST_F(DBFile, WhereTheFileLives) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    EXPECT_EQ(DB::LogFilePath(), (root / "app" / "output_log.txt").string());
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    fs::remove(LogFile());
    engine::Log::Error("in the editor");
    EXPECT_FALSE(fs::exists(LogFile()));
}

TEST_F(DBFile, UnwritableFileSkipsTheUpload) {
    fs::create_directories(LogFile());  // a folder where the file should be
    DB::IsActiveHttp = true;
    DB::HTTP_INTERVAL = 0;
    Frames(1);
    uint64_t before = engine::WebRequest::StartedCount();
    engine::Log::Error("cannot be written");
    EXPECT_EQ(engine::WebRequest::StartedCount(), before);
    EXPECT_TRUE(DB::getInstance()->mHttpLogCache.empty());
}

// Keys in their order, each value encoded exactly as Python's quote(safe='').
TEST_F(DBUpload, QueryKeysInOrderAndPercentEncoded) {
    engine::Log::Error("boom & bust=1", "at main.lua:3\nline 2");
    ASSERT_TRUE(Uploaded(1));
    auto rec = peer.RequestsFor(kLog).at(0);
    EXPECT_EQ(rec["method"], "GET");
    EXPECT_EQ(rec["query"], rec["query_canonical"]);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"error_info", "boom & bust=1:at main.lua:3\nline 2"},
        {"platform", "13"},
        {"package_type", "4"},
        {"channel", "ch&1"},
        {"phone_model", "Pixel 7/Pro"},
        {"avail_memory", "2048"},
        {"system_version", "Android 14 (API 34)"},
        {"server_id", "12"},
        {"server_name", "服务器 #1&x=y"},
        {"server_time", "1700000000"},
        {"role_id", "123456789012"},
        {"role_name", "名字 a+b"},
        {"role_level", "88"},
        {"big_ver", "3"},
        {"mini_ver", "7"},
        {"plat", "a"},
    };
    auto pairs = rec["query_pairs"];
    ASSERT_EQ(pairs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(pairs[i][0], expected[i].first);
        EXPECT_EQ(pairs[i][1], expected[i].second) << expected[i].first;
    }
}

TEST_F(DBUpload, EachDistinctErrorOncePerCacheLifetime) {
    uint64_t before = Started();
    engine::Log::Error("same", "trace");
    engine::Log::Error("same", "trace");
    engine::Log::Exception("same", "other trace");  // another stack: another error
    EXPECT_EQ(Started() - before, 2u);
    // Off and on again empties the cache: uploaded once more.
    DB::IsActiveHttp = false;
    Frames(1);
    engine::Log::Error("same", "trace");
    EXPECT_EQ(Started() - before, 2u);
    DB::IsActiveHttp = true;
    Frames(1);
    engine::Log::Error("same", "trace");
    EXPECT_EQ(Started() - before, 3u);
    ASSERT_TRUE(Uploaded(3));
}

TEST_F(DBUpload, OwnErrorLinesSpendTheirSkipToken) {
    uint64_t before = Started();
    DB::LogError("not a failure");
    EXPECT_EQ(Started(), before);
    EXPECT_TRUE(db().mLocalLogError.empty());

    // A token stopped by an earlier gate waits and drops the next error.
    engine::Log::Error("first real");
    EXPECT_EQ(Started() - before, 1u);
    DB::HTTP_INTERVAL = 1000;
    DB::LogError("own line, blocked by the interval");
    EXPECT_EQ(db().mLocalLogError.size(), 1u);
    DB::HTTP_INTERVAL = 0;
    engine::Log::Error("dropped in its place");
    EXPECT_TRUE(db().mLocalLogError.empty());
    EXPECT_EQ(Started() - before, 1u);
    engine::Log::Error("uploaded");
    EXPECT_EQ(Started() - before, 2u);
}

TEST_F(DBUpload, IntervalBlocksWithoutRemembering) {
    DB::HTTP_INTERVAL = 1000;
    uint64_t before = Started();
    engine::Log::Error("one");
    engine::Log::Error("two");
    EXPECT_EQ(Started() - before, 1u);
    EXPECT_EQ(db().mHttpLogCache.size(), 1u);
    DB::HTTP_INTERVAL = 0;
    engine::Log::Error("two");
    EXPECT_EQ(Started() - before, 2u);
}

TEST_F(DBUpload, CountCapStopsAfterTheLimit) {
    // The cache may hold at most the limit before a step: limit + 1 uploads,
    // and none at all for a negative limit.
    const struct {
        int32_t limit;
        size_t uploads;
    } cases[] = {{1, 2}, {0, 1}, {-1, 0}, {-1000, 0}};
    for (const auto& c : cases) {
        DB::HTTP_COUNT_MAX = c.limit;
        db().mHttpLogCache.clear();
        uint64_t before = Started();
        for (int i = 0; i < 3; ++i) engine::Log::Error("e" + std::to_string(c.limit) + "." + std::to_string(i));
        EXPECT_EQ(Started() - before, c.uploads) << c.limit;
        EXPECT_EQ(db().mHttpLogCache.size(), c.uploads) << c.limit;
    }
}

TEST_F(DBUpload, ScriptErrorLinesAreWrittenOnceAndLeaveNoToken) {
    DB::IsActive = false;  // script errors are written even then
    uint64_t before = Started();
    DB::LogScriptError("lua error: main:1: boom\nstack traceback:\n\tmain:1: in main chunk");
    EXPECT_EQ(Started(), before);  // the line itself is not uploaded
    EXPECT_TRUE(db().mLocalLogError.empty());
    EXPECT_TRUE(Logged(LogType::Error, "lua error: main:1: boom"));
    EXPECT_NE(ReadFile(LogFile()).find("stack traceback:"), std::string::npos);

    // Stopped by the interval, it leaves no token to drop the next error.
    engine::Log::Error("stamp an attempt");
    DB::HTTP_INTERVAL = 1000;
    DB::LogScriptError("lua error: blocked");
    EXPECT_TRUE(db().mLocalLogError.empty());
    DB::HTTP_INTERVAL = 0;
    before = Started();
    engine::Log::Error("still uploaded");
    EXPECT_EQ(Started() - before, 1u);
}

// No way into the scripts yet: nothing is sent, and the missing service is
// named once however many errors wait for it.
TEST_F(DBUpload, NothingWithoutTheScripts) {
    ScriptQueryServices::Install(nullptr);
    uint64_t before = Started();
    engine::Log::Error("too early");
    engine::Log::Error("still too early");
    EXPECT_EQ(Started(), before);
    EXPECT_TRUE(db().mHttpLogCache.empty());
    EXPECT_EQ(LoggedCount(LogType::Error, "ScriptQueryServices are not installed"), 1);
}

TEST_F(DBUpload, ValueThatCannotBeObtainedDropsTheUploadOnly) {
    answers["globalValue.GetServerTime"] = script::Value(std::string("soon"));
    uint64_t before = Started();
    engine::Log::Error("needs the time");
    EXPECT_EQ(Started(), before);
    EXPECT_TRUE(db().mHttpLogCache.empty());
    answers["globalValue.GetServerTime"] = script::Value(1700000001);
    engine::Log::Error("needs the time");
    EXPECT_EQ(Started() - before, 1u);
    // A missing text query drops it too (and its own error is not uploaded either).
    answers.erase("ava_myself.GetName");
    engine::Log::Error("no name");
    EXPECT_EQ(Started() - before, 1u);
}

TEST_F(DBUpload, ScriptErrorKeyAndIgnoreList) {
    db().SendLogByHttp("lua errorReport", "main.lua:1: attempt to call nil");
    EXPECT_EQ(db().mHttpLogCache.count(Md5Sum("lua errorReport:main.lua:1: attempt to call nil")), 1u);

    DB::AddIgnoreItem("noisy");
    DB::AddIgnoreItem("noisy");
    EXPECT_EQ(DB::ignoreList.size(), 1u);
    uint64_t before = Started();
    engine::Log::Error("plain", "at noisy.lua:4");
    EXPECT_EQ(Started(), before);
    EXPECT_NE(ReadFile(LogFile()).find("\nError plain\nat noisy.lua:4"), std::string::npos);

    DB::IsActiveHttp = false;
    db().SendLogByHttp("lua errorReport", "another");
    EXPECT_EQ(Started(), before);
}

// The log component is the one on the main camera; a destroyed one is replaced.
TEST_F(DBFile, InstanceLivesOnTheMainCamera) {
    DB* db = DB::getInstance();
    auto cam = engine::GameObject::Find("Main Camera");
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->GetComponent<DB>().get(), db);
    engine::GameObject::DestroyImmediate(cam);
    auto again = engine::GameObject::Create("Main Camera");
    DB* fresh = DB::getInstance();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(again->GetComponent<DB>().get(), fresh);
    EXPECT_EQ(fresh->mLastSendTimeHttp, 1);
}

// An unreadable package type logs an error each time it is read, also while
// an error's upload builds its address: those errors start no upload of their own there.
TEST_F(DBUpload, UnreadableBuildSettingDoesNotRecurse) {
    GameData::getInstance()->Save("packgeType", "seven");
    GlobalPath::ResetForTests();
    logs.clear();
    engine::Log::Error("first");
    int conversions = 0;
    for (const auto& l : logs) conversions += l.text.find("seven") != std::string::npos;
    EXPECT_GT(conversions, 0);
    EXPECT_LE(conversions, 12);  // without the guard the cascade runs to the log's depth limit (26 here)
    EXPECT_TRUE(Logged(LogType::Error, "first"));
}

TEST_F(DBFile, EnableDebugSwitchesTheEngineLogger) {
    DB::EnableDebug(false);
    engine::Log::Error("silenced");
    DB::EnableDebug(true);
    engine::Log::Error("heard");
    std::string text = ReadFile(LogFile());
    EXPECT_EQ(text.find("silenced"), std::string::npos);
    EXPECT_NE(text.find("\nError heard\n"), std::string::npos);
}

// After FilterLogType only exceptions reach the engine's log, and so the file;
// the engine's own filter of Exception still lets everything through.
TEST_F(DBFile, FilterLogTypeLetsOnlyExceptionsThrough) {
    DB::FilterLogType();
    EXPECT_TRUE(engine::Log::IsExceptionsOnly());
    EXPECT_EQ(engine::Log::GetFilterLogType(), LogType::Exception);
    engine::Log::Info("info");
    engine::Log::Warning("warn");
    engine::Log::Assert("assert");
    engine::Log::Error("err");
    DB::Log("own info");
    DB::LogError("own error");
    engine::Log::Exception("exc", "trace");
    std::string text = ReadFile(LogFile());
    EXPECT_EQ(text.substr(text.find("\n\n") + 2), "\nException exc\ntrace");

    engine::Log::SetFilterLogType(LogType::Exception);
    EXPECT_FALSE(engine::Log::IsExceptionsOnly());
    engine::Log::Info("info again");
    EXPECT_NE(ReadFile(LogFile()).find("\nLog info again\n"), std::string::npos);
}

// An own error line that the engine's log drops queues no skip token: the
// next real error or exception is still uploaded.
TEST_F(DBUpload, FilteredOwnLinesLeaveNoToken) {
    uint64_t before = Started();
    DB::FilterLogType();
    DB::LogError("filtered");
    DB::EnableDebug(false);
    engine::Log::SetFilterLogType(LogType::Log);
    DB::LogError("switched off");
    DB::EnableDebug(true);
    EXPECT_TRUE(db().mLocalLogError.empty());
    engine::Log::Error("real");
    EXPECT_EQ(Started() - before, 1u);

    // Nor does a line logged before a new component listens.
    engine::GameObject::DestroyImmediate(engine::GameObject::Find("Main Camera"));
    engine::GameObject::Create("Main Camera");
    DB* fresh = DB::getInstance();
    DB::LogError("before it listens");
    EXPECT_TRUE(fresh->mLocalLogError.empty());
    Frames(1);
    engine::Log::Error("real again");
    EXPECT_EQ(Started() - before, 2u);
}

// Other threads log through DB while the main thread runs frames: their lines
// are written on the main thread and each own error spends its own token.
TEST_F(DBUpload, StaticCallsFromOtherThreads) {
    constexpr int kThreads = 4;
    constexpr int kLines = 25;
    uint64_t before = Started();
    std::atomic<int> running{kThreads};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &running] {
            for (int i = 0; i < kLines; ++i) {
                const std::string id = std::to_string(t) + "." + std::to_string(i);
                DB::LogError("worker error " + id);
                DB::LogWarning("worker warning " + id);
                DB::Log("worker info " + id);
            }
            --running;
        });
    }
    while (running > 0) Frames(1);
    for (auto& w : workers) w.join();
    Frames(1);
    EXPECT_TRUE(db().mLocalLogError.empty());
    EXPECT_EQ(Started(), before);
    // A line from another thread not yet handed over takes no real error's place.
    std::thread([] { DB::LogError("late worker error"); }).join();
    engine::Log::Error("real");
    EXPECT_EQ(Started() - before, 1u);
    Frames(1);
    EXPECT_TRUE(db().mLocalLogError.empty());
    EXPECT_EQ(Started() - before, 1u);

    const std::string text = ReadFile(LogFile());
    // Each record: its level, the date-time, the same level word, the line.
    const std::regex record(
        "\n(Error|Warning|Log) \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d -> \\1: (打印信息，不是报错： )?"
        "(late )?worker (error|warning|info)");
    std::map<std::string, int> counts;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), record); it != std::sregex_iterator(); ++it)
        ++counts[(*it)[1].str()];
    EXPECT_EQ(counts,
              (std::map<std::string, int>{
                  {"Error", kThreads * kLines + 1}, {"Warning", kThreads * kLines}, {"Log", kThreads * kLines}}));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_NE(text.find("worker error " + std::to_string(t) + "." + std::to_string(kLines - 1)), std::string::npos);
}
