// Sub-package downloads against tests/peers/subpackage_peer.py, which
// composes descriptors, lists and files from the content server's layout.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "script/LuaServer.h"
#include "support/SystemState.h"
#include "support/PeerProcess.h"
#include "system/core/log/DB.h"
#include "system/core/settings/GameData.h"
#include "system/core/settings/GlobalPath.h"
#include "system/core/settings/ServerConfig.h"
#include "system/launcher/subpackage/CSubPackageManager.h"
#include "system/launcher/subpackage/CSubPackageManager_lua.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Drives CSubPackageManager through whole downloads and checks files, codes, requests and the
// saved index. Serve tells the peer what to offer, Fault then makes chosen paths misbehave, and
// Begin starts the manager with callbacks that fill reports and errors. The manager asks for the
// descriptor, then the list, then the files, and saves the index at the end; RunToEnd steps frames
// until that has finished. The manager and GameData are shared instances, so tests that loop over
// cases clear the collected results, and where needed the saved index, before each round.
constexpr int kBig = 7, kIndex = 2, kMacro = 13, kMarket = 9;

class SubPackageTest : public support::SystemHarness {
protected:
    void SetUp() override {
        support::EngineHarness::SetUp();
        log.SetQuiet(true);
        const json settings = {{"debug_log_local", true},
                               {"bigVersion", std::to_string(kBig)},
                               {"platformMacro", std::to_string(kMacro)},
                               {"packgeType", 1},
                               {"test_host", "127.0.0.1:" + std::to_string(peer.Port("http"))}};
        // The settings must be on disk before GameData initialises below; test_host is what points
        // the manager at the local peer.
        resources.Write("txt/data_game.json", settings.dump());
        GameData::getInstance()->Init();
        ServerConfig::m_market = kMarket;
        engine::GameObject::Create("Main Camera");
        fs::create_directories(writable.File("assets"));
    }

    // Serves the package: files {name: text}; extra fields go to the peer.
    void Serve(const json& files, json extra = json::object()) {
        json cmd = {{"cmd", "package"}, {"plat", "a"},           {"big", kBig},   {"index", kIndex},
                    {"macro", kMacro},  {"prefix", "/cdn/sub/"}, {"files", files}};
        // Fields in extra replace those of the same name, which is how a test swaps in its own
        // descriptor, list or total.
        cmd.update(extra);
        ASSERT_TRUE(peer.Call(cmd).value("ok", false));
        // Empties the peer's request record, so that the counts in a test or a loop round start
        // from this package.
        peer.Call({{"cmd", "clear"}});
    }
    // The fault is taken by value, so adding the command and path here leaves a caller's case
    // table unchanged.
    void Fault(const std::string& path, json fault) {
        fault["cmd"] = "fault";
        fault["path"] = path;
        peer.Call(fault);
    }
    std::vector<std::string> Requests() { return peer.Call({{"cmd", "requests"}})["requests"]; }
    int RequestsOf(const std::string& path) {
        int n = 0;
        // Matching the path together with "?" keeps a longer name with the same beginning from
        // being counted. It also means that a request sent without a query is not counted.
        for (const std::string& r : Requests()) n += r.rfind(path + "?", 0) == 0;
        return n;
    }
    // With the constants above this gives /cdn/sub/7_2.ab.
    static std::string ListPath() { return "/cdn/sub/" + std::to_string(kBig) + "_" + std::to_string(kIndex) + ".ab"; }
    // The content version appears twice, as a folder and in the file name:
    // /data/subpver/a/7/2/13/7_ver.txt.
    static std::string DescriptorPath() {
        const std::string v = std::to_string(kBig);
        return "/data/subpver/a/" + v + "/" + std::to_string(kIndex) + "/" + std::to_string(kMacro) + "/" + v +
               "_ver.txt";
    }

    // Begins and runs until the download ends (final report or error).
    void Begin() {
        // This call only starts the download; the frames that carry it forward are run by RunToEnd
        // or StepUntilReal. The callbacks write into the fixture's vectors.
        CSubPackageManager::getInstance()->BeginSubPackage(
            kIndex,
            [this](float p, int32_t s) {
                reports.push_back({p, s});
                // The index is read inside the callback, so the entry shows whether it was already
                // saved when 1 was reported. An unsaved index is recorded as an empty string and
                // makes the comparison fail.
                if (p == 1.0f) indexAtOne.push_back(SavedIndex().value_or(""));
            },
            [this](int32_t code) { errors.push_back(code); });
    }
    // A download counts as running while m_respArgs holds a value. Reading m_instance instead of
    // calling getInstance lets a manager that does not exist yet count as not running.
    static bool Running() {
        CSubPackageManager* m = CSubPackageManager::m_instance.get();
        return m && m->m_respArgs.has_value();
    }
    bool RunToEnd(float dt = 1.0f / 30) {
        // Running() can be false before the descriptor has been answered, so the wait also needs a
        // first report or error; otherwise it could end before the download had begun.
        return StepUntilReal([&] { return (!errors.empty() || !reports.empty()) && !Running(); },
                             std::chrono::seconds(30), dt);
    }
    // A missing file and an empty one both give an empty string; use writable.Exists where the
    // difference matters.
    std::string Asset(const std::string& name) const {
        std::ifstream in(writable.File("assets/" + name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::optional<std::string> SavedIndex() const {
        return GameData::getInstance()->GetLocalValue(GameData::key_subpackageIndex);
    }

    support::PeerProcess peer{"subpackage_peer.py"};
    // Pairs of the fraction done and the speed, in the order in which they were reported.
    std::vector<std::pair<float, int32_t>> reports;
    std::vector<std::string> indexAtOne;  // the saved index at each report of 1
    std::vector<int32_t> errors;
};

TEST_F(SubPackageTest, DownloadsEveryListedFileAndSavesTheIndex) {
    const json files = {{"a.ab", std::string(3000, 'a')},
                        {"b+c d.ab", "plus and space"},
                        {"ui/deep.ab", "in a folder"},
                        {"100%.ab", "percent"},
                        {"present.ab", "served but already here"}};
    // The local text differs from the served one, so a download that replaced the file would show
    // in its content as well as in the request count.
    writable.Write("assets/present.ab", "kept");
    // The descriptor's total is what still has to come.
    Serve(files, {{"total", 3000 + 14 + 11 + 7}});
    Begin();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    EXPECT_TRUE(errors.empty());
    for (auto& [name, text] : files.items()) {
        if (name != "present.ab") {
            EXPECT_EQ(Asset(name), text.get<std::string>()) << name;
        }
    }
    EXPECT_EQ(Asset("present.ab"), "kept");
    EXPECT_EQ(RequestsOf("/cdn/sub/present.ab"), 0);
    // The plus sign becomes %2B and the space %20. Escaping twice would turn each percent sign
    // into %25, giving b%252Bc%2520d.ab, and this count would be 0.
    EXPECT_EQ(RequestsOf("/cdn/sub/b%2Bc%20d.ab"), 1);  // escaped once
    EXPECT_EQ(RequestsOf("/cdn/sub/100%25.ab"), 1);
    EXPECT_EQ(RequestsOf(ListPath()), 1);
    // The two numbers are joined as text, not added: market 9 and content version 7 give ?r=97.
    const std::string query = "?r=" + std::to_string(kMarket) + std::to_string(kBig);
    EXPECT_EQ(RequestsOf(DescriptorPath()), 1);
    const std::vector<std::string> all = Requests();
    EXPECT_NE(std::find(all.begin(), all.end(), DescriptorPath() + query), all.end());
    EXPECT_EQ(SavedIndex(), std::to_string(kIndex));
    ASSERT_FALSE(reports.empty());
    for (auto& [p, speed] : reports) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
        EXPECT_GE(speed, 0);
    }
    EXPECT_EQ(reports.back().first, 1.0f);
    // 1 means installed: once, and only once the index is saved.
    EXPECT_EQ(indexAtOne, std::vector<std::string>{std::to_string(kIndex)});
    EXPECT_EQ(reports.front().second, 0);  // no earlier report to measure from
    EXPECT_EQ(CSubPackageManager::m_instance->m_hasSize, 3000 + 14 + 11 + 7);
    EXPECT_FALSE(CSubPackageManager::m_instance->m_luaFnProgress);  // forgotten at the finish
    // A line as each of the five requests (the list and four files) starts
    // and ends, in a download told from its start to its finish.
    EXPECT_EQ(log.Count("@@@@@@downloadRunCount:"), 5);
    EXPECT_EQ(log.Count("@@@@@@subpackage_mgr AsyncDownloadCoroutine m_RequestCount="), 5);
    const std::string id = std::to_string(kIndex);
    EXPECT_TRUE(log.InOrder({"BeginSubPackage Url: ", "ReHttpSubPackageCheck.DataAsText: ", "@@@@@@downloadRunCount:1",
                             " finish downloadRunCount", "DownLoadFinish package id: " + id,
                             "DownLoadFinish 第" + id + "个分包下载时间："}))
        << log.Dump();
}

TEST_F(SubPackageTest, DescriptorCodes) {
    // A descriptor the manager accepts here would be 1|10|/cdn/sub/|2|7|13: six fields, the first
    // being 1, the second a number, the fifth the content version and the sixth the platform. Each
    // case below breaks one of these.
    const std::string v = std::to_string(kBig), m = std::to_string(kMacro);
    struct Case {
        const char* label;
        std::string descriptor;
        int code;
    } cases[] = {
        {"five fields", "1|10|/cdn/sub/|2|" + v, 404},
        {"seven fields", "1|10|/cdn/sub/|2|" + v + "|" + m + "|x", 404},
        {"field 0 not 1", "2|10|/cdn/sub/|2|" + v + "|" + m, 404},
        {"size not a number", "1|ten|/cdn/sub/|2|" + v + "|" + m, 404},
        {"other content version", "1|10|/cdn/sub/|2|8|" + m, 403},
        {"other platform", "1|10|/cdn/sub/|2|" + v + "|5", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        errors.clear();
        reports.clear();
        Serve({{"a.ab", "x"}}, {{"descriptor", c.descriptor}});
        Begin();
        ASSERT_TRUE(StepUntilReal([&] { return !errors.empty(); }));
        // A few more frames, so that a second error or a late report would still be caught by the
        // checks below.
        Step(3);
        EXPECT_EQ(errors, std::vector<int32_t>{c.code});
        EXPECT_TRUE(reports.empty());
        // A refused descriptor stops the download before the list is requested.
        EXPECT_EQ(RequestsOf(ListPath()), 0);
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "SubPackage Request Fail: " + std::to_string(c.code)));
        EXPECT_FALSE(SavedIndex());
    }
    // An empty list: code 100, then the download finishes at once at 0.
    errors.clear();
    Serve(json::object(), {{"total", 50}, {"list", ""}});
    Begin();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(errors, std::vector<int32_t>{CSubPackageManager::ERR_EMPTY_LIST});
    ASSERT_FALSE(reports.empty());
    // None of the 50 announced bytes arrive, so the fraction stays at 0 / 50.
    for (auto& [p, speed] : reports) EXPECT_EQ(p, 0.0f);
    // An empty list still saves the index although its error code was reported, unlike the refused
    // descriptors above.
    EXPECT_EQ(SavedIndex(), std::to_string(kIndex));
}

TEST_F(SubPackageTest, DescriptorTriesAreBoundedAndReachTheErrorFunction) {
    struct Case {
        int failures;
        std::vector<int32_t> errors;
        bool saved;
    } cases[] = {{20, {CSubPackageManager::ERR_UNREACHABLE}, false}, {19, {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        errors.clear();
        reports.clear();
        // The saved index outlives a round, so it is removed to keep the check on c.saved
        // independent of the order of the cases.
        GameData::getInstance()->Delete(GameData::key_subpackageIndex);
        log.Clear();
        Serve({{"a.ab", "x"}});
        Fault(DescriptorPath(), {{"status", 500}, {"times", c.failures}});
        Begin();
        // Five seconds of clock per frame: one try per frame or two.
        ASSERT_TRUE(StepUntilReal([&] { return !errors.empty() || (!reports.empty() && !Running()); },
                                  std::chrono::seconds(60), 5.0f));
        EXPECT_EQ(errors, c.errors);
        // Both cases expect 20 requests: min(20 + 1, 20) for the failing one and min(19 + 1, 20)
        // for the one that succeeds on its last try.
        EXPECT_EQ(RequestsOf(DescriptorPath()), std::min(c.failures + 1, 20));
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "请求分包参数失败 0次 ："));
        // The log numbers the tries from 0, so 19 marks the twentieth failure and must be missing
        // when only 19 occur.
        EXPECT_EQ(log.Contains("请求分包参数失败 19次"), c.failures == 20);
        EXPECT_EQ(SavedIndex().has_value(), c.saved);
    }
}

TEST_F(SubPackageTest, FailingFilesAreRetriedABoundedNumberOfTimes) {
    struct Case {
        const char* label;
        json fault;
        // Counts the first attempt too: two failures and then a success make 3 requests, and
        // FILE_TRIES is the total number of attempts, not of repeats.
        int requests;
        std::vector<int32_t> errors;
    } cases[] = {
        {"server error, then fine", {{"status", 500}, {"times", 2}}, 3, {}},
        {"empty answers, then fine", {{"empty", true}, {"times", 3}}, 4, {}},
        {"dropped connection, then fine", {{"close", true}, {"times", 1}}, 2, {}},
        {"always failing",
         {{"status", 503}, {"times", 100}},
         CSubPackageManager::FILE_TRIES,
         {CSubPackageManager::ERR_FILE}},
        {"always empty",
         {{"empty", true}, {"times", 100}},
         CSubPackageManager::FILE_TRIES,
         {CSubPackageManager::ERR_FILE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        errors.clear();
        reports.clear();
        // Files already in the folder are not downloaded again, so leftovers of the previous case
        // would bring the request counts to 0.
        fs::remove_all(writable.File("assets"));
        fs::create_directories(writable.File("assets"));
        GameData::getInstance()->Delete(GameData::key_subpackageIndex);
        Serve({{"good.ab", "good"}, {"flaky.ab", "flaky"}});
        Fault("/cdn/sub/flaky.ab", c.fault);
        Begin();
        ASSERT_TRUE(RunToEnd()) << log.Dump();
        Step(3);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(RequestsOf("/cdn/sub/flaky.ab"), c.requests);
        // The good file is kept even when the other one fails for good; only the saved index is
        // held back.
        EXPECT_EQ(Asset("good.ab"), "good");
        EXPECT_EQ(Asset("flaky.ab"), c.errors.empty() ? "flaky" : "");
        EXPECT_EQ(SavedIndex().has_value(), c.errors.empty());
        EXPECT_FALSE(Running());
    }
}

TEST_F(SubPackageTest, PauseHoldsReportsAndRequestsUntilResume) {
    json files = json::object();
    for (int i = 0; i < 12; ++i) files["f" + std::to_string(i) + ".ab"] = "file " + std::to_string(i);
    Serve(files);
    Begin();
    // Pausing after the list request and a first report puts the pause in the middle of the
    // download, with files still to come.
    ASSERT_TRUE(StepUntilReal([&] { return RequestsOf(ListPath()) == 1 && !reports.empty(); }));
    CSubPackageManager* m = CSubPackageManager::m_instance.get();
    m->Pause(true);
    // What was sent completes; nothing new starts, nothing is reported.
    ASSERT_TRUE(StepUntilReal([&] { return m->m_RequestCount == 0; }));
    const size_t reportsAtPause = reports.size();
    const size_t requestsAtPause = Requests().size();
    Step(30);
    EXPECT_EQ(reports.size(), reportsAtPause);
    EXPECT_EQ(Requests().size(), requestsAtPause);
    EXPECT_FALSE(SavedIndex());
    m->Pause(false);
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(errors.empty());
    for (auto& [name, text] : files.items()) EXPECT_EQ(Asset(name), text.get<std::string>()) << name;
    EXPECT_EQ(SavedIndex(), std::to_string(kIndex));
    EXPECT_EQ(reports.back().first, 1.0f);
    // 14 in all: the pause neither drops a file nor makes one be fetched twice.
    EXPECT_EQ(Requests().size(), 1u + 1u + 12u);  // descriptor, list, each file once
}

TEST_F(SubPackageTest, ListNamesStayInsideTheAssetFolder) {
    // Only ok.ab is an acceptable name here. The others climb out of the folder, are absolute,
    // carry a drive, or use a dot segment or a backslash; the doubled and the trailing comma add
    // empty entries.
    Serve({{"ok.ab", "ok"}},
          {{"list", "../escape.ab,/abs.ab,,ok.ab,a/../../b.ab,c:\\d.ab,./dot.ab,a/./b.ab,a\\b.ab,"}});
    Begin();
    ASSERT_TRUE(RunToEnd());
    // A package that would lack files is not installed.
    EXPECT_EQ(errors, std::vector<int32_t>{CSubPackageManager::ERR_LIST_NAME});
    EXPECT_TRUE(indexAtOne.empty());
    // Taken from the assets folder, ../escape.ab and a/../../b.ab both lead to the writable root,
    // so these are the places where a followed name would have left its file.
    EXPECT_FALSE(fs::exists(fs::path(writable.Path()) / "escape.ab"));
    EXPECT_FALSE(fs::exists(fs::path(writable.Path()) / "b.ab"));
    // One refused name stops the whole package before any file is requested, ok.ab included.
    EXPECT_EQ(Requests().size(), 2u);  // descriptor, list
    EXPECT_FALSE(SavedIndex());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "refused list name: ../escape.ab"));
    // These names would stay inside the folder, but they are other spellings of a path and are
    // refused as well.
    for (const char* aliasing : {"./dot.ab", "a/./b.ab", "a\\b.ab"})
        EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string("refused list name: ") + aliasing)) << aliasing;
}

TEST_F(SubPackageTest, FractionNeverPassesOneWhenTheTotalIsTooSmall) {
    // The files hold 500 + 500 + 1 = 1001 bytes against an announced 10, so an unlimited fraction
    // would end near 100.
    Serve({{"a.ab", std::string(500, 'a')}, {"b.ab", std::string(500, 'b')}, {"c.ab", "c"}}, {{"total", 10}});
    Begin();
    ASSERT_TRUE(RunToEnd());
    for (auto& [p, speed] : reports) EXPECT_LE(p, 1.0f);
    // The byte count itself is not cut to the total; the limit applies to the reported fraction.
    EXPECT_EQ(CSubPackageManager::m_instance->m_hasSize, 1001);
}

TEST_F(SubPackageTest, ResumeWithoutADescriptorRunsTheFinishCheckOnly) {
    // No download was begun, so resuming has nothing to request and goes straight to the finish
    // check, which returns early.
    CSubPackageManager::getInstance()->Pause(false);
    EXPECT_TRUE(log.Contains("DownLoadFinish return 1"));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(SubPackageTest, ListedZipsAreUnpackedBesideThemUnlessTheirBundleIsThere) {
    // Two archives made and encoded by Python's zipfile and base64.
    const std::string make = resources.Write("zips.py", R"(
import base64, io, json, zipfile
out = {}
for name in ("pack.zip", "done.zip"):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("inner/" + name + ".txt", "inside " + name)
    out[name] = base64.b64encode(buf.getvalue()).decode()
print(json.dumps(out))
)");
    std::string text;
    {
        FILE* p = popen(("python3 '" + make + "'").c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[4096];
        // fread does not end the buffer with a zero, so exactly n bytes are appended on each pass;
        // a result of 0 ends the loop.
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
        pclose(p);
    }
    // A bundle with the same stem and the ending .ab stands for the unpacked zip, so done.zip must
    // not be unpacked while pack.zip is.
    writable.Write("assets/done.ab", "the bundle the zip would give");
    // Base64 lets the binary archives travel inside the JSON command.
    Serve(json::object(), {{"files_b64", json::parse(text)}});
    Begin();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Asset("inner/pack.zip.txt"), "inside pack.zip");
    EXPECT_FALSE(writable.Exists("assets/inner/done.zip.txt"));
    EXPECT_TRUE(writable.Exists("assets/pack.zip"));  // the zip stays
    EXPECT_EQ(SavedIndex(), std::to_string(kIndex));
}

TEST_F(SubPackageTest, AListedZipOverTheCapsIsRefusedAndWritesNothing) {
    // 8 MiB of zeros deflated by Python's zipfile to a few kilobytes.
    const std::string make = resources.Write("bomb.py", R"(
import base64, io, json, zipfile
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("inner/first.txt", "small")
    z.writestr("inner/zeros.bin", bytes(8 << 20))
print(json.dumps({"bomb.zip": base64.b64encode(buf.getvalue()).decode()}))
)");
    std::string text;
    {
        FILE* p = popen(("python3 '" + make + "'").c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
        pclose(p);
    }
    Serve(json::object(), {{"files_b64", json::parse(text)}});
    Begin();
    ASSERT_TRUE(RunToEnd());
    // This small entry comes before the large one in the archive. Its absence shows that the
    // refusal covers the whole archive and does not merely stop at the entry that breaks the
    // limit.
    EXPECT_FALSE(writable.Exists("assets/inner/first.txt"));
    EXPECT_FALSE(writable.Exists("assets/inner/zeros.bin"));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "zip_max_ratio"));
    // Not installed, and the zip does not count as present next time.
    EXPECT_EQ(errors, std::vector<int32_t>{CSubPackageManager::ERR_ARCHIVE});
    EXPECT_FALSE(SavedIndex());
    EXPECT_TRUE(indexAtOne.empty());
    // A zip left in the folder would be taken as already present by the next download and skipped,
    // so the refused one has to be gone.
    EXPECT_FALSE(writable.Exists("assets/bomb.zip"));
}

// A server that accepts the request and then says nothing: each try ends at
// the time-out of the settings and the download ends with one code.
TEST_F(SubPackageTest, RequestsThatNeverAnswerEndWithOneCode) {
    GameData* data = GameData::getInstance();
    // Saved before Begin so that this download uses the short limits; with the usual ones the
    // silent peer would hold the test up much longer.
    data->Save("subpackage_request_timeout", 1);
    data->Save("subpackage_stall_timeout", 1);
    data->Save("subpackage_file_tries", 2);
    data->Save("subpackage_descriptor_tries", 2);
    struct Case {
        const char* label;
        std::string path;
        int32_t code;
    } cases[] = {{"a file", "/cdn/sub/silent.ab", CSubPackageManager::ERR_FILE},
                 {"the descriptor", DescriptorPath(), CSubPackageManager::ERR_UNREACHABLE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        errors.clear();
        reports.clear();
        indexAtOne.clear();
        Serve({{"good.ab", "good"}, {"silent.ab", "never comes"}});
        // A delay of 8 outlasts the time-outs of 1 set above, and two faults match the two tries
        // allowed, so no try gets an answer in time.
        Fault(c.path, {{"delay", 8}, {"times", 2}});
        Begin();
        ASSERT_TRUE(StepUntilReal([&] { return !errors.empty() || (!reports.empty() && !Running()); },
                                  std::chrono::seconds(30), 1.0f));
        Step(3);
        EXPECT_EQ(errors, std::vector<int32_t>{c.code});
        EXPECT_EQ(RequestsOf(c.path), 2);
        EXPECT_FALSE(SavedIndex());
        EXPECT_TRUE(indexAtOne.empty());
        EXPECT_FALSE(Running());
    }
}

TEST_F(SubPackageTest, ScriptsDriveItThroughTheExport) {
    Serve({{"a.ab", "from a script"}});
    script::LuaServer server(false);
    server.Init({{"CSubPackageManager", &RegisterCSubPackageManager}}, nullptr, nullptr);
    while (server.IsRegistering()) server.Tick(0);
    lua_State* L = server.State();
    // The script's callbacks store their results in Lua globals, which the test reads back by
    // name.
    const char* chunk = R"(
        last, codes = -1, 0
        local m = CSubPackageManager.getInstance()
        -- As the README shows it.
        if m:IsCanDownloadPackage() then can = true end
        m:Pause(false)
        m:BeginSubPackage(2, function(p, speed) last = p end, function(code) codes = codes + 1 end)
        same = CSubPackageManager.m_instance == m
    )";
    ASSERT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
    // Turns booleans into 1 or 0 so that one return type serves all checks; a global that was
    // never set reads as 0. The pop keeps the Lua stack at its former height.
    auto global = [&](const char* name) {
        lua_getglobal(L, name);
        const double v = lua_isboolean(L, -1) ? lua_toboolean(L, -1) : lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    };
    // The script passes its own callbacks, so the fixture's reports and errors stay empty and
    // RunToEnd would never see an end; the wait watches the script's last fraction instead.
    ASSERT_TRUE(StepUntilReal([&] { return global("last") >= 1; }));
    EXPECT_EQ(global("codes"), 0);
    EXPECT_EQ(global("can"), 1);
    EXPECT_EQ(global("same"), 1);
    EXPECT_EQ(Asset("a.ab"), "from a script");
}

}  // namespace
