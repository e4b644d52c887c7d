// The hot update's lists and downloads against the content-server peer:
// merging, verification before anything is replaced, unpacking, bounded
// tries and the one end of every run.

#include "system/launcher/hotfix/HotfixFixture.h"

namespace {

using namespace hotfixtest;
using HotfixDownloadTest = HotfixFixture;

// Runs whole hot updates against a local content server and checks the files written, the requests
// the server saw, the log and the progress reports. A test first arranges the version answer, the
// folders with their files and lists, and any faults, then calls Settings and Begin and steps
// until the run ends. ExpectOneEnd then checks the end, and reports.back() tells success from
// error. A test that runs the manager again clears the reports and resets the manager first, since
// both carry over.
constexpr const char* kListFail = "热更清单下载失败\n请检查网络，重新启动游戏";
// Expected when the lists arrive but name no file; lists, files and zips that fail give kListFail
// instead.
constexpr const char* kNoList = "检测不到热更资源\n请检查网络，重新启动游戏";

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char may hold.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Adds a permission answer with res 0 to the base fixture, so each test here starts from the same
// answer. MakeZip returns the full path of the archive, which lets the caller take its size and
// MD5 for a list line.
class Downloads : public HotfixDownloadTest {
protected:
    void SetUp() override {
        HotfixDownloadTest::SetUp();
        Permission({{"res", 0}});
    }
    // A zip made by Info-ZIP, with the archive password.
    std::string MakeZip(const std::string& relative, const std::string& entry, const std::string& text) {
        support::TempDir src{"gametest-zipsrc"};
        src.Write(entry, text);
        const std::string out = content.File(relative);
        fs::create_directories(fs::path(out).parent_path());
        // The cd makes entry names relative to the source folder, such as scripts/m.lua. The
        // single quotes keep the shell from acting on characters like & and * in the argument.
        const std::string cmd = "cd '" + src.Path() + "' && zip -q -r -P 'kq3&95!81b6073*W2&^47' '" + out + "' .";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return out;
    }
    // Gives one element for each request, not for each file, so a file fetched twice appears
    // twice. Tests rely on this to count tries. The lists themselves are left out.
    std::vector<std::string> FileTargets() {
        std::vector<std::string> out;
        for (const json& r : Requests("/data/"))
            if (r["path"].get<std::string>().find("_FileList.txt") == std::string::npos) out.push_back(r["target"]);
        return out;
    }
};

// The key of the merge is folder plus name. Six entries are listed over both versions;
// assets/same.ab of 12 replaces that of 11, while lua/same.ab of 11 stays, so five files are
// fetched.
TEST_F(Downloads, ListsMergeByResourceAndNameThenEveryFileIsVerified) {
    Version("1|3KB|12,11|1||1");
    Folders("ztvernew", 11);
    Folders("ztvernew", 12);
    Put("ztvernew", 11, "assets", "same.ab", "old");
    Put("ztvernew", 11, "lua", "same.ab", "lua twin");
    Put("ztvernew", 12, "assets", "same.ab", "new");
    Put("ztvernew", 12, "lua", "dir/x.lua", "x");
    Put("ztvernew", 12, "lua", "nomd5.lua", "abc");
    // The lines also mix \r\n with \n and have a blank line between them, and still have to give
    // exactly three files.
    const std::string zip = MakeZip(Dir("ztvernew", 12, "lua") + "pack.zip", "scripts/m.lua", "return 1");
    // A hand-written list: upper-case MD5 with blanks, a "\" name, a line without MD5.
    const std::string list = "dir\\x.lua|1|" + Md5Of(content.File(Dir("ztvernew", 12, "lua") + "dir/x.lua")) +
                             "\r\nnomd5.lua|3\n\npack.zip|" + std::to_string(fs::file_size(zip)) + "| " +
                             Upper(Md5Of(zip)) + " \n";
    // Written after the files, because its lines carry their sizes and MD5s.
    Put("ztvernew", 12, "lua", "_FileList.txt", list);
    Settings();
    Begin();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ExpectOneEnd();
    ASSERT_FALSE(reports.back().error) << log.Dump();
    EXPECT_EQ(reports.back().progress, 1.0f);
    EXPECT_EQ(reports.back().has, reports.back().total);
    EXPECT_EQ(writable.Read("assets/same.ab"), "new");
    EXPECT_EQ(writable.Read("lua/same.ab"), "lua twin");  // not hidden by the asset of that name
    EXPECT_EQ(writable.Read("lua/dir/x.lua"), "x");
    EXPECT_EQ(writable.Read("lua/nomd5.lua"), "abc");
    EXPECT_EQ(writable.Read("lua/scripts/m.lua"), "return 1");
    EXPECT_FALSE(writable.Exists("lua/pack.zip"));  // unpacked, then removed
    EXPECT_EQ(Local("miniVersion"), "12");
    for (int p : {30, 31, 35}) EXPECT_TRUE(Sent(p)) << p;
    std::vector<std::string> lists;
    for (const json& r : Requests("/data/"))
        if (r["path"].get<std::string>().find("_FileList.txt") != std::string::npos) lists.push_back(r["target"]);
    // The version answer says 12,11 but the lists are read 11 first, which is what lets an entry
    // of 12 replace the one of 11. This comparison is not sorted, so it fixes that order.
    EXPECT_EQ(lists, (std::vector<std::string>{
                         "/data/ztvernew/a/11/assets/_FileList.txt", "/data/ztvernew/a/11/lua/_FileList.txt",
                         "/data/ztvernew/a/12/assets/_FileList.txt", "/data/ztvernew/a/12/lua/_FileList.txt"}));
    std::vector<std::string> files = FileTargets();
    // Sorted because the order in which files are requested is not part of what is checked.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"/data/ztvernew/a/11/lua/same.ab", "/data/ztvernew/a/12/assets/same.ab",
                                               "/data/ztvernew/a/12/lua/dir/x.lua", "/data/ztvernew/a/12/lua/nomd5.lua",
                                               "/data/ztvernew/a/12/lua/pack.zip"}));

    // Again: what is present with its MD5 is not fetched; the line without
    // MD5 and the removed zip are.
    reports.clear();
    // Empties the server's record of requests, so FileTargets shows the second run alone. The
    // writable folder is left as it is, since the files already there are what this run is about.
    Call({{"op", "clear"}});
    CHotfixManagerNew::ResetForTests();
    Begin();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ExpectOneEnd();
    files = FileTargets();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<std::string>{"/data/ztvernew/a/12/lua/nomd5.lua", "/data/ztvernew/a/12/lua/pack.zip"}));
}

TEST_F(Downloads, FilesFailingThenSucceedingAreFetchedAgain) {
    Version("1|3KB|5|1||1");
    Folders("ztvernew", 5);
    // A rule with times 2 spoils the first two requests, so the file arrives on the third, which
    // is also the last try under the default settings.
    const std::vector<std::pair<std::string, json>> faults = {
        {"status.ab", {{"kind", "status"}, {"status", 503}, {"times", 2}}},
        {"truncate.ab", {{"kind", "truncate"}}},
        {"drop.ab", {{"kind", "drop"}}},
        {"wrong.ab", {{"kind", "wrong"}, {"times", 2}}},
        {"redirect.ab", {{"kind", "redirect"}}},
        {"delay.ab", {{"kind", "delay"}, {"seconds", 0.3}}},
        {"empty.ab", {{"kind", "empty"}}},
    };
    for (const auto& [name, rule] : faults) {
        // Starts with 3000 copies of the name's first letter and ends with the name, so a cut or
        // swapped body cannot match the listed MD5.
        Put("ztvernew", 5, "assets", name, std::string(3000, name[0]) + name);
        // Dir gives a path without a leading slash, while a fault is matched against the request
        // path, which has one.
        Fault(Dir("ztvernew", 5, "assets").insert(0, "/") + name, json::array({rule}));
    }
    Settings();
    Begin();
    ASSERT_TRUE(RunToEnd(30000)) << log.Dump();
    ExpectOneEnd();
    ASSERT_FALSE(reports.back().error) << log.Dump();
    for (const auto& [name, rule] : faults)
        EXPECT_EQ(Md5Of(writable.File("assets/" + name)), Md5Of(content.File(Dir("ztvernew", 5, "assets") + name)))
            << name;
    // The run succeeds, but the failed tries on the way must still be logged as errors, both for
    // transport failures and for wrong contents.
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "@@@@@hotfix_mgr =============== AsyncDownloadAsset fail : "));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "AsyncDownloadAsset md5 mismatch"));
    EXPECT_EQ(Local("miniVersion"), "5");
    // Even files that needed three tries may not leave their .hotfix file behind.
    for (const std::string& f : {std::string("assets/wrong.ab.hotfix"), std::string("assets/status.ab.hotfix")})
        EXPECT_FALSE(writable.Exists(f)) << f;
}

TEST_F(Downloads, FailuresEndTheRunAsAnErrorWithItsAlert) {
    // One failing set-up. arrange runs after a.lua and b.lua are in place and spoils something in
    // them or beside them; logged may be null when the case has no error line to look for.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* alert;
        const char* logged;
    };
    const std::string lua = Dir("ztvernew", 5, "lua");
    const std::vector<Case> cases = {
        {"a file that always fails",
         [&] {
             // With times at -1 the rule does not run out, so every try fails and the file is
             // given up.
             Fault("/" + lua + "b.lua", json::array({{{"kind", "status"}, {"status", 500}, {"times", -1}}}));
         },
         kListFail, "AsyncDownloadAsset gave up"},
        {"a file whose MD5 never matches",
         [&] {
             Fault("/" + lua + "b.lua", json::array({{{"kind", "wrong"}, {"times", -1}}}));
         },
         kListFail, "AsyncDownloadAsset md5 mismatch"},
        {"a file whose body goes on past its listed size",
         [&] {
             // b.lua holds the single byte "b", which is why the logged limit is 1 byte.
             Fault("/" + lua + "b.lua", json::array({{{"kind", "endless"}, {"times", -1}}}));
         },
         kListFail, "Response body exceeds 1 bytes"},
        {"a list that fails",
         [&] {
             Fault("/" + lua + "_FileList.txt", json::array({{{"kind", "status"}, {"status", 404}, {"times", -1}}}));
         },
         kListFail, "@@@@@subpackage_mgr =============== 热更文件清单下载失败 ："},
        {"empty lists",
         [&] {
             // One list has no bytes and the other just a line end. Both count as received but
             // name nothing, so the alert differs from that of a failed list.
             Put("ztvernew", 5, "lua", "_FileList.txt", "");
             Put("ztvernew", 5, "assets", "_FileList.txt", "\r\n");
         },
         kNoList, nullptr},
        {"a zip with an entry outside its folder",
         [&] {
             // Python writes this archive because its zipfile module accepts an entry name with
             // "../" as given. From the lua folder that name leads to the writable root, where the
             // loop below looks for escaped.lua.
             const std::string zip = content.File(lua + "bad.zip");
             const std::string py = "import zipfile\nz = zipfile.ZipFile('" + zip +
                                    "', 'w')\nz.writestr('ok/', '')\nz.writestr('ok/a.lua', 'a')\n"
                                    "z.writestr('../escaped.lua', 'x')\nz.close()\n";
             content.Write("mkzip.py", py);
             EXPECT_EQ(std::system(("python3 '" + content.File("mkzip.py") + "'").c_str()), 0);
             // The script is removed again so that the content folder holds just the files meant
             // to be served.
             fs::remove(content.File("mkzip.py"));
         },
         kListFail, "[ZipUtility.UnzipFile]: "},
        {"a zip over the caps (8 MiB of zeros deflated)",
         [&] {
             // The 8388608 zero bytes deflate to roughly a thousandth of their size, so the ratio
             // cap is the one that trips.
             const std::string zip = content.File(lua + "bomb.zip");
             const std::string py = "import zipfile\nz = zipfile.ZipFile('" + zip +
                                    "', 'w', zipfile.ZIP_DEFLATED)\nz.writestr('bomb/a.lua', 'a')\n"
                                    "z.writestr('bomb/zeros.bin', bytes(8 << 20))\nz.close()\n";
             content.Write("mkzip.py", py);
             EXPECT_EQ(std::system(("python3 '" + content.File("mkzip.py") + "'").c_str()), 0);
             fs::remove(content.File("mkzip.py"));
         },
         kListFail, "zip_max_ratio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        CHotfixManagerNew::ResetForTests();
        // Also drops the faults of the case before. With times at -1 a failing list would
        // otherwise carry over into the next case, which needs its lists to arrive.
        Call({{"op", "clear"}});
        fs::remove_all(content.File("data"));
        // Without this, files written by one case would already be present for the next and might
        // not be fetched.
        fs::remove_all(writable.File("lua"));
        Version("1|3KB|5|1||1");
        Folders("ztvernew", 5);
        Put("ztvernew", 5, "lua", "a.lua", "a");
        Put("ztvernew", 5, "lua", "b.lua", "b");
        c.arrange();
        Settings();
        Begin();
        ASSERT_TRUE(RunUntil([&] { return Ended(); })) << log.Dump();
        ExpectOneEnd();
        ASSERT_TRUE(reports.back().error);
        EXPECT_EQ(reports.back().code, HotfixError::HotfixDataError);
        ASSERT_TRUE(AlertOpen());
        EXPECT_EQ(AlertText(), c.alert);
        EXPECT_EQ(AlertButton(), "退出游戏");
        if (c.logged) {
            EXPECT_TRUE(log.Contains(engine::LogType::Error, c.logged)) << c.logged;
        }
        EXPECT_EQ(Local("miniVersion"), "0");  // the next start checks again
        EXPECT_FALSE(Sent(35));
        EXPECT_FALSE(fs::exists(writable.Path() + "/escaped.lua"));
        // bomb/a.lua is small and comes first in its archive, yet not even its folder may remain
        // after the refusal.
        EXPECT_FALSE(writable.Exists("lua/bomb"));
        EXPECT_FALSE(writable.Exists("lua/b.lua.hotfix"));
        // Closed and stepped on, so that AlertOpen in the next case cannot be satisfied by this
        // case's alert.
        CloseAlert();
        Step(2);
    }
    // Each failing file was tried exactly the set number of times.
    EXPECT_TRUE(log.Contains("AsyncDownloadAsset gave up : http://" + host + "/" + lua + "b.lua failed 3 times"));
}

// A switch that cannot put every file in place (a folder stands where a
// file goes) ends the run as an error: no success point, no new version.
TEST_F(Downloads, ASwitchThatCannotFinishIsNoSuccess) {
    Version("1|3KB|5|1||1");
    Folders("ztvernew", 5);
    Put("ztvernew", 5, "lua", "a.lua", "new a");
    Put("ztvernew", 5, "lua", "b.lua", "new b");
    // A file inside makes lua/b.lua a folder that is not empty, which a plain file cannot replace.
    // It has to exist before Begin.
    writable.Write("lua/b.lua/in the way", "x");
    Settings();
    Begin();
    ASSERT_TRUE(RunUntil([&] { return Ended(); })) << log.Dump();
    ExpectOneEnd();
    ASSERT_TRUE(reports.back().error);
    EXPECT_EQ(reports.back().code, HotfixError::HotfixDataError);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "the update could not be switched in"));
    // Point 31 goes out, so the run gets that far; 35, which a successful run also sends, does
    // not.
    EXPECT_TRUE(Sent(31));
    EXPECT_FALSE(Sent(35));
    EXPECT_EQ(Local("miniVersion"), "0");
    // The folder in the way and its content must survive the failed switch.
    EXPECT_EQ(writable.Read("lua/b.lua/in the way"), "x");
}

// A list past its bounds (settings) ends the run with one line, untried again.
TEST_F(Downloads, ListsPastTheirBoundsEndTheRunWithOneLine) {
    struct Case {
        const char* setting;
        int value;
        const char* logged;
    };
    const std::string lua = Dir("ztvernew", 5, "lua");
    // The same list breaks one bound at a time: its four lines exceed 3, and its 168 bytes, line
    // ends included, exceed 100.
    for (const Case& c : {Case{"hotfix_list_max_lines", 3, "list of more than 3 lines (hotfix_list_max_lines)"},
                          Case{"hotfix_list_max_bytes", 100, "list longer than 100 bytes (hotfix_list_max_bytes)"}}) {
        SCOPED_TRACE(c.setting);
        reports.clear();
        // Needed because the line is counted below and must appear exactly once for each case.
        log.Clear();
        CHotfixManagerNew::ResetForTests();
        Call({{"op", "clear"}});
        fs::remove_all(content.File("data"));
        Version("1|3KB|5|1||1");
        Folders("ztvernew", 5);
        std::string list;  // four lines of 41 bytes
        for (int i = 0; i < 4; ++i) {
            const std::string name = "f" + std::to_string(i) + ".lua";
            list += name + "|1|" + Md5Of(Put("ztvernew", 5, "lua", name, "x")) + "\n";
        }
        Put("ztvernew", 5, "lua", "_FileList.txt", list);
        Settings({{c.setting, c.value}});
        Begin();
        ASSERT_TRUE(RunUntil([&] { return Ended(); })) << log.Dump();
        ExpectOneEnd();
        EXPECT_EQ(reports.back().code, HotfixError::HotfixDataError);
        EXPECT_EQ(log.Count(engine::LogType::Error, c.logged), 1) << log.Dump();
        // One request in all: a list over its bound is not fetched again, unlike a file that
        // fails.
        EXPECT_EQ(Requests("/" + lua + "_FileList.txt").size(), 1u);
        // f0.lua is the first line and lies within both bounds, but a list that is too long is
        // dropped whole.
        EXPECT_FALSE(writable.Exists("lua/f0.lua"));
        CloseAlert();
        Step(2);
    }
}

TEST_F(Downloads, NamesLeavingTheirFolderAreRefused) {
    Version("1|3KB|5|1||1");
    Folders("ztvernew", 5);
    Put("ztvernew", 5, "lua", "a.lua", "a");
    // The first five would leave the folder, by "..", by a leading slash or by a drive, with
    // either kind of slash; x/../../evil.lua goes one level down and two up. The last three stay
    // inside, but a "." part is refused as well.
    const std::vector<std::string> names = {"../evil.lua",  "/abs.lua", "x/../../evil.lua", "..\\evil.lua",
                                            "C:\\evil.lua", "./a.lua",  "x/./a.lua",        "x\\.\\a.lua"};
    std::string list = "a.lua|1|" + Md5Of(content.File(Dir("ztvernew", 5, "lua") + "a.lua")) + "\n";
    // Apart from the name these lines are well formed, with a size and an MD5, so the name is the
    // sole ground for refusing them.
    for (const std::string& n : names) list += n + "|1|0cc175b9c0f1b6a831c399e269772661\n";
    Put("ztvernew", 5, "lua", "_FileList.txt", list);
    Settings();
    Begin();
    ASSERT_TRUE(RunUntil([&] { return Ended(); })) << log.Dump();
    ExpectOneEnd();
    ASSERT_TRUE(reports.back().error);
    for (const std::string& n : names)
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "refused file name : " + n)) << n;
    // Not even the valid a.lua is requested: one refused name stops the run before its first file.
    EXPECT_TRUE(FileTargets().empty());
    EXPECT_EQ(Local("miniVersion"), "0");
}

TEST_F(Downloads, AServerThatStopsAnsweringEndsTheRun) {
    Version("1|3KB|5|1||1");
    Folders("ztvernew", 5);
    Put("ztvernew", 5, "lua", "a.lua", "a");
    Fault("/" + Dir("ztvernew", 5, "lua") + "a.lua", json::array({{{"kind", "hang"}, {"times", -1}}}));
    // Both limits are lowered to keep the test short. Two tries that each hang give exactly the
    // two requests counted below.
    Settings({{"hotfix_stall_timeout", 1}, {"hotfix_file_tries", 2}});
    Begin();
    ASSERT_TRUE(RunUntil([&] { return Ended(); }, 30000)) << log.Dump();
    ExpectOneEnd();
    ASSERT_TRUE(reports.back().error);
    EXPECT_EQ(FileTargets().size(), 2u);

    // The lists and the version answer, likewise.
    for (const char* path : {"/zt/version", "/data/ztvernew/a/5/assets/_FileList.txt"}) {
        SCOPED_TRACE(path);
        reports.clear();
        CHotfixManagerNew::ResetForTests();
        Call({{"op", "clear"}});
        // The rule stays in force for every request to this path, so a further try cannot rescue
        // the run.
        Fault(path, json::array({{{"kind", "hang"}, {"times", -1}}}));
        // Here the run has to end through hotfix_request_timeout, as the version answer or the
        // list never comes.
        Settings({{"hotfix_request_timeout", 1}});
        Begin();
        ASSERT_TRUE(RunUntil([&] { return Ended(); }, 60000)) << log.Dump();
        ExpectOneEnd();
        EXPECT_TRUE(reports.back().error);
    }
}

// Each line gives size 0 although the file holds its own name, so the listed sizes add up to 0 and
// cannot serve as a divisor. Reports before the last carry that 0, and the last one closes with 1
// of 1.
TEST_F(Downloads, ATotalOfZeroKeepsEveryReportBeforeTheEndBelowOne) {
    Version("1|3KB|5|1||1");
    Folders("ztvernew", 5);
    std::string list;
    // Fifteen files give the run enough steps to report more than twice, which the check on the
    // size of reports needs.
    for (int i = 0; i < 15; ++i) {
        const std::string name = "f" + std::to_string(i) + ".lua";
        Put("ztvernew", 5, "lua", name, name);
        list += name + "|0|" + Md5Of(content.File(Dir("ztvernew", 5, "lua") + name)) + "\n";
    }
    Put("ztvernew", 5, "lua", "_FileList.txt", list);
    Settings();
    Begin();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ExpectOneEnd();
    ASSERT_GT(reports.size(), 2u);
    for (size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_EQ(reports[i].total, 0);
    EXPECT_EQ(reports.back().progress, 1.0f);
    EXPECT_EQ(reports.back().has, 1);
    EXPECT_EQ(reports.back().total, 1);
}

// A hook a test counts: over plain HTTP it is never asked, only attached.
class CountedHook final : public engine::CertificateHook {
public:
    bool ValidateCertificate(const std::vector<uint8_t>&) override { return true; }
};

// Three counts are compared: files requested, certificate hooks created and connections opened.
// With 300 files, a hook or a connection for each one would stand out at once.
TEST_F(Downloads, FilesShareConnectionsAndOnlyThePermissionCarriesTheCheck) {
    constexpr int kFiles = 300;
    Version("1|3KB|4|1||1");
    Folders("ztvernew", 4);
    for (int i = 0; i < kFiles; ++i)
        Put("ztvernew", 4, i % 2 ? "lua" : "assets", "f" + std::to_string(i), std::string(size_t(100 + i), 'x'));
    int hooks = 0;
    // The count is taken where a hook is created, not where it is asked, so it also works over
    // plain HTTP. The lambda holds a reference to the local hooks and must not run after the test
    // has returned.
    core.certificateHandler = [&hooks] {
        ++hooks;
        return std::make_shared<CountedHook>();
    };
    Settings();
    Call({{"op", "clear"}});
    Begin();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ExpectOneEnd();
    ASSERT_FALSE(reports.back().error) << log.Dump();
    ASSERT_EQ(FileTargets().size(), size_t(kFiles));
    EXPECT_EQ(writable.Read("lua/f7"), std::string(107, 'x'));
    // Without this wait a hook could already be counted while its request has not yet reached the
    // server's record, and the sums below would differ.
    ASSERT_TRUE(RunUntil([] { return engine::WebRequest::ActiveCount() == 0; }));  // the last point is sent
    // The one permission request, and core's statistics points, carry it.
    int permission = 0, points = 0;
    const json seen = Call({{"op", "requests"}});
    for (const json& r : seen["requests"]) {
        permission += r["path"] == "/zt/serverNew2/mark";
        // rfind with position 0 looks at the start alone, so this is a prefix test.
        points += r["path"].get<std::string>().rfind("/zt/logClient/", 0) == 0;
    }
    EXPECT_EQ(permission, 1);
    EXPECT_EQ(hooks, permission + points);
    // About one connection per download routine, not one per file.
    const int connections = seen["connections"];
    // A loose bound, far below the 300 that one connection per file would need.
    EXPECT_LE(connections, 30) << "connections for " << kFiles << " files";
}

// The version answer names no update, so the files come from the hotfixVersion setting of 7 and
// the ztver2 folder alone. Once they are in place the setting goes back to 0.
TEST_F(Downloads, FirstPackagePassRunsBeforeThePermission) {
    Version("0|0B||1||1");
    Folders("ztver2", 7);
    Put("ztver2", 7, "assets", "first.ab", std::string(5000, 'f'));
    Put("ztver2", 7, "lua", "first.lua", "first");
    Settings({{"hotfixVersion", 7}});
    Begin();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ExpectOneEnd();
    EXPECT_EQ(reports.back().progress, 1.0f);
    // Progress is held at 0.99 or less until the end, so a value of 1 marks the end of the whole
    // run and not of this first pass.
    for (size_t i = 0; i + 1 < reports.size(); ++i) EXPECT_LE(reports[i].progress, 0.99f);
    EXPECT_EQ(writable.Read("lua/first.lua"), "first");
    EXPECT_EQ(Local("hotfixVersion"), "0");
    const std::vector<json> all = Requests();
    // Guards the indexes used next, the first and the last but one.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0]["target"], "/data/ztver2/a/7/assets/_FileList.txt");
    // The permission comes last but one, so every list and file of the first pass was requested
    // before it.
    EXPECT_EQ(all[all.size() - 2]["path"], "/zt/serverNew2/mark");

    // A first-package list that fails: no error, the setting stays.
    reports.clear();
    CHotfixManagerNew::ResetForTests();
    Call({{"op", "clear"}});
    // This list fails on every try, yet the run goes on to ask for the permission and ends without
    // an error. The setting keeps its 7, so the pass is not recorded as done.
    Fault("/data/ztver2/a/7/assets/_FileList.txt", json::array({{{"kind", "status"}, {"status", 500}, {"times", -1}}}));
    Settings({{"hotfixVersion", 7}});
    Begin();
    ASSERT_TRUE(RunToEnd()) << log.Dump();
    ExpectOneEnd();
    EXPECT_FALSE(reports.back().error);
    EXPECT_EQ(Local("hotfixVersion"), "7");
    EXPECT_EQ(Requests("/zt/serverNew2/mark").size(), 1u);
}

}  // namespace
