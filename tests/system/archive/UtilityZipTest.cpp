/*
 * Exercises zip packing and unpacking on real files in a scratch folder, with a Python helper and
 * the Info-ZIP tools as outside judges of what was written. The tests build archives, either with
 * UtilityZip or from a JSON entry list, unpack them, then compare the results, the files on disk
 * and the callback records. The error log is a further witness: failures are counted by their line
 * prefix, and since the log grows through a test, those counts are running totals unless a test
 * takes a baseline or clears it.
 */
#include "system/archive/UtilityZip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "system/archive/UnzipCallback.h"
#include "system/archive/UnzipCallback_Zip.h"
#include "system/archive/ZipCallback.h"
#include "system/archive/ZipSupport.h"
#include "ArchiveTestSupport.h"

using namespace archive_test;
using nlohmann::json;

namespace {

// Writes an archive with Python's zipfile from a list of entries.
fs::path MakeArchive(const Scratch& dir, const std::string& name, const json& entries) {
    const fs::path spec = dir / (name + ".json");
    WriteText(spec, entries.dump());
    const fs::path archive = dir / name;
    Oracle("make " + Quote(archive.string()) + " " + Quote(spec.string()));
    return archive;
}

// Gives an object from entry name to content in hex, because JSON strings can't carry arbitrary
// bytes. The password argument is left out when empty, not passed as an empty string.
json OracleRead(const fs::path& archive, const std::string& password = {}) {
    return json::parse(Oracle("read " + Quote(archive.string()) + (password.empty() ? "" : " " + Quote(password))));
}

std::string HexOf(const std::string& text) { return Hex(AsBytes(text)); }

// Records what the unpacker reports. An entry is refused when its name equals skip; with skip left
// empty, only an entry with an empty name would be. finished gets one value per OnFinished call,
// so comparing it with a one-element vector also proves that the call came exactly once.
struct RecordingUnzip : UtilityZip::UnzipCallback {
    std::vector<std::string> seen;
    std::vector<bool> finished;
    std::string skip;
    bool OnPreUnzip(const UtilityZip::ZipEntry& e) override { return e.name != skip; }
    void OnPostUnzip(const UtilityZip::ZipEntry& e) override { seen.push_back(e.name); }
    void OnFinished(bool result) override { finished.push_back(result); }
};

// The packing counterpart. pre is filled before the skip decision and so also holds refused names,
// while post holds those reported as packed.
struct RecordingZip : UtilityZip::ZipCallback {
    std::vector<std::string> pre, post;
    std::vector<bool> finished;
    std::string skip;
    bool OnPreZip(const UtilityZip::ZipEntry& e) override {
        pre.push_back(e.name);
        return e.name != skip;
    }
    void OnPostZip(const UtilityZip::ZipEntry& e) override { post.push_back(e.name); }
    void OnFinished(bool result) override { finished.push_back(result); }
};

class UtilityZipTest : public ::testing::Test {
protected:
    Scratch dir;
    ErrorLog log;

    void MakeDataFolder() {
        WriteText(dir / "data/a.txt", "alpha");
        WriteText(dir / "data/sub/b.txt", "beta");
    }
};

}  // namespace

TEST_F(UtilityZipTest, PacksAFolderInOrderReadableByPythonAndUnpacksIt) {
    MakeDataFolder();
    const fs::path archive = dir / "data.zip";
    RecordingZip cb;
    ASSERT_TRUE(UtilityZip::Zip({(dir / "data").string()}, archive.string(), "", &cb));
    EXPECT_EQ(cb.finished, std::vector<bool>{true});

    const json names = json::parse(Oracle("list " + Quote(archive.string())));
    // Names start with "/" and the packed folder's own name, and a folder entry comes before its
    // contents. Unpacking depends on that order, since a file whose folder is missing makes it
    // fail.
    EXPECT_EQ(names, json({"/data/", "/data/a.txt", "/data/sub/", "/data/sub/b.txt"}));
    const json content = OracleRead(archive);
    EXPECT_EQ(content["/data/a.txt"], HexOf("alpha"));
    EXPECT_EQ(content["/data/sub/b.txt"], HexOf("beta"));
    // Info-ZIP agrees the archive is sound (deflated entries, CRCs).
    EXPECT_EQ(Shell("unzip -tq " + Quote(archive.string())), 0);

    RecordingUnzip ucb;
    ASSERT_TRUE(UtilityZip::UnzipFile(archive.string(), (dir / "out").string(), "", &ucb));
    EXPECT_EQ(ReadText(dir / "out/data/a.txt"), "alpha");
    EXPECT_EQ(ReadText(dir / "out/data/sub/b.txt"), "beta");
    EXPECT_EQ(ucb.seen, (std::vector<std::string>{"/data/", "/data/a.txt", "/data/sub/", "/data/sub/b.txt"}));
    EXPECT_EQ(ucb.finished, std::vector<bool>{true});
}

TEST_F(UtilityZipTest, PasswordArchivesInteroperateWithInfoZipAndPython) {
    MakeDataFolder();
    const fs::path ours = dir / "ours.zip";
    ASSERT_TRUE(UtilityZip::Zip({(dir / "data").string()}, ours.string(), "s3cret"));
    const json content = OracleRead(ours, "s3cret");
    EXPECT_EQ(content["/data/sub/b.txt"], HexOf("beta"));
    std::string text;
    EXPECT_EQ(Shell("unzip -P s3cret -p " + Quote(ours.string()) + " /data/a.txt", &text), 0);
    EXPECT_EQ(text, "alpha");
    EXPECT_NE(Shell("unzip -P wrong -p " + Quote(ours.string()) + " /data/a.txt", &text), 0);

    // An archive written by Info-ZIP with a password, folder entries included.
    const fs::path theirs = dir / "theirs.zip";
    // Zipping from inside the scratch folder stores relative names, so these entries are
    // data/a.txt and not /data/a.txt as in our own archives.
    ASSERT_EQ(Shell("cd " + Quote(dir.Root().string()) + " && zip -q -r -P s3cret theirs.zip data"), 0);
    EXPECT_EQ(UtilityZip::UnzipByte(ReadBytes(theirs), "data/a.txt", "s3cret"), AsBytes("alpha"));
    EXPECT_FALSE(UtilityZip::UnzipByte(ReadBytes(theirs), "data/a.txt", "wrong"));
    EXPECT_FALSE(UtilityZip::UnzipByte(ReadBytes(theirs), "data/a.txt", ""));
    ASSERT_TRUE(UtilityZip::UnzipFile(theirs.string(), (dir / "x").string(), "s3cret"));
    EXPECT_EQ(ReadText(dir / "x/data/sub/b.txt"), "beta");

    // The two lines come from the UnzipByte calls with the wrong and the empty password: UnzipByte
    // logs under the UnzipFile prefix, and the successful calls add nothing.
    EXPECT_EQ(log.Count("[ZipUtility.UnzipFile]: "), 2u);
    EXPECT_EQ(log.lines.size(), 2u);

    RecordingUnzip cb;
    EXPECT_FALSE(UtilityZip::UnzipFile(theirs.string(), (dir / "y").string(), "wrong", &cb));
    EXPECT_EQ(log.Count("[ZipUtility.UnzipFile]: "), 3u);
    EXPECT_EQ(cb.finished, std::vector<bool>{false});
    EXPECT_FALSE(fs::exists(dir / "y/data/a.txt"));
}

TEST_F(UtilityZipTest, ScriptArchiveFormRoundTripsAndReadsWithOracles) {
    const Bytes binary = [] {
        Bytes b(256);
        for (int i = 0; i < 256; ++i) b[i] = static_cast<uint8_t>(i);
        return b;
    }();
    const Bytes large = SampleData(200000, 7);
    // The empty payload matters: it must come back as an optional holding no bytes, which differs
    // from the empty optional that means failure.
    for (const Bytes& payload : {Bytes{}, AsBytes("print('hi')\n"), binary, large}) {
        for (const std::string password : {"", "k3y"}) {
            const auto archive = UtilityZip::ZipByte(payload, "b.lua", password);
            ASSERT_TRUE(archive);
            EXPECT_EQ(UtilityZip::UnzipByte(*archive, "b.lua", password), payload);
            const fs::path file = dir / "b.zip";
            WriteBytes(file, *archive);
            EXPECT_EQ(OracleRead(file, password)["b.lua"], Hex(payload)) << "size " << payload.size();
        }
    }
    // With a password every entry is encrypted: reading without it fails.
    const auto locked = UtilityZip::ZipByte(AsBytes("x"), "b.lua", "k3y");
    EXPECT_FALSE(UtilityZip::UnzipByte(*locked, "b.lua", ""));
    EXPECT_FALSE(UtilityZip::UnzipByte(*locked, "b.lua", "k3z"));
}

TEST_F(UtilityZipTest, UnzipByteMatchesNamesExactlyAndTakesTheFirst) {
    // Three entries, two of them with the same name and one that differs only in case, so a lookup
    // that ignored case or took the last match would return the wrong text.
    const fs::path archive = MakeArchive(dir, "dup.zip",
                                         json::array({
                                             {{"name", "Main.lua"}, {"data", "upper"}},
                                             {{"name", "main.lua"}, {"data", "first"}},
                                             {{"name", "main.lua"}, {"data", "second"}},
                                         }));
    const Bytes bytes = ReadBytes(archive);
    EXPECT_EQ(UtilityZip::UnzipByte(bytes, "main.lua"), AsBytes("first"));
    EXPECT_EQ(UtilityZip::UnzipByte(bytes, "Main.lua"), AsBytes("upper"));
    EXPECT_FALSE(UtilityZip::UnzipByte(bytes, "MAIN.lua"));
    EXPECT_FALSE(UtilityZip::UnzipByte(bytes, "main"));
    EXPECT_FALSE(UtilityZip::UnzipByte(AsBytes("not a zip at all, clearly"), "main.lua"));

    // Cut inside the data: the archive no longer opens or the entry fails its check.
    Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    EXPECT_FALSE(UtilityZip::UnzipByte(cut, "main.lua"));
}

TEST_F(UtilityZipTest, HostileEntriesNeverWriteOutsideTheFolder) {
    // Must exist beforehand: the entries aim at it, and is_empty below throws for a path that
    // doesn't exist.
    fs::create_directories(dir / "outside");
    struct Case {
        const char* what;
        json entries;
        bool result;
    };
    // Each case tries another way out of the target folder, except the last, which stays inside
    // but lacks the folder entry its file needs. All must fail.
    const std::vector<Case> cases = {
        {"parent climb", json::array({{{"name", "../outside/evil.txt"}, {"data", "x"}}}), false},
        {"climb after a folder",
         json::array({{{"name", "a/"}, {"dir", true}}, {{"name", "a/../../outside/evil.txt"}, {"data", "x"}}}), false},
        {"backslash", json::array({{{"name", "..\\outside\\evil.txt"}, {"data", "x"}}}), false},
        {"drive letter", json::array({{{"name", "C:/outside/evil.txt"}, {"data", "x"}}}), false},
        {"link entry", json::array({{{"name", "lnk"}, {"data", (dir / "outside").string()}, {"link", true}}}), false},
        {"missing folder entry",
         json::array({{{"name", "ok.txt"}, {"data", "ok"}}, {{"name", "nodir/x.txt"}, {"data", "x"}}}), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path archive = MakeArchive(dir, "h" + std::to_string(n) + ".zip", c.entries);
        // The archive name above uses the same n; the increment here moves both on, so the first
        // case gives h0.zip and out0, and the last one out5, which is checked by name after the
        // loop.
        const fs::path out = dir / ("out" + std::to_string(n++));
        RecordingUnzip cb;
        const size_t before = log.Count("[ZipUtility.UnzipFile]: ");
        EXPECT_EQ(UtilityZip::UnzipFile(archive.string(), out.string(), "", &cb), c.result);
        EXPECT_EQ(log.Count("[ZipUtility.UnzipFile]: "), before + 1);
        EXPECT_EQ(cb.finished, std::vector<bool>{c.result});
        EXPECT_TRUE(fs::is_empty(dir / "outside"));
        EXPECT_FALSE(fs::is_symlink(out / "lnk"));
    }
    // Entries before the failing one stay written.
    EXPECT_EQ(ReadText(dir / "out5/ok.txt"), "ok");
    EXPECT_FALSE(fs::exists(dir / "out5/nodir"));

    // A leading "/" is joined as text and stays inside.
    const fs::path rooted =
        MakeArchive(dir, "rooted.zip",
                    json::array({{{"name", "/abs/"}, {"dir", true}}, {{"name", "/abs/inside.txt"}, {"data", "in"}}}));
    EXPECT_TRUE(UtilityZip::UnzipFile(rooted.string(), (dir / "r").string()));
    EXPECT_EQ(ReadText(dir / "r/abs/inside.txt"), "in");

    // A truncated archive fails as a whole, with the log line.
    const Bytes whole = ReadBytes(rooted);
    // The closing directory record of a zip without a comment takes 22 bytes, so dropping 30
    // removes it whole and 8 bytes before it.
    WriteBytes(dir / "cut.zip", Bytes(whole.begin(), whole.end() - 30));
    RecordingUnzip cut;
    const size_t before = log.Count("[ZipUtility.UnzipFile]: ");
    EXPECT_FALSE(UtilityZip::UnzipFile((dir / "cut.zip").string(), (dir / "c").string(), "", &cut));
    EXPECT_EQ(cut.finished, std::vector<bool>{false});
    EXPECT_EQ(log.Count("[ZipUtility.UnzipFile]: "), before + 1);
}

TEST_F(UtilityZipTest, LinksAlreadyInTheOutputFolderAreNotFollowed) {
    fs::create_directories(dir / "outside");
    WriteText(dir / "outside/target.txt", "keep");
    fs::create_directories(dir / "out");
    fs::create_directory_symlink(dir / "outside", dir / "out/linkdir");
    fs::create_symlink(dir / "outside/target.txt", dir / "out/linkfile");

    const fs::path viaFolder = MakeArchive(dir, "a.zip", json::array({{{"name", "linkdir/evil.txt"}, {"data", "x"}}}));
    // A path that runs through a linked folder makes the unpacking fail, while a link as the final
    // target, below, is replaced and counts as success.
    EXPECT_FALSE(UtilityZip::UnzipFile(viaFolder.string(), (dir / "out").string()));
    EXPECT_FALSE(fs::exists(dir / "outside/evil.txt"));

    // A file entry replaces a link at its target instead of writing through it.
    const fs::path overLink = MakeArchive(dir, "b.zip", json::array({{{"name", "linkfile"}, {"data", "new"}}}));
    EXPECT_TRUE(UtilityZip::UnzipFile(overLink.string(), (dir / "out").string()));
    EXPECT_EQ(ReadText(dir / "outside/target.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "out/linkfile"));
    EXPECT_EQ(ReadText(dir / "out/linkfile"), "new");
}

TEST_F(UtilityZipTest, StreamAndMemoryFormsUnpackLikeThePathForm) {
    MakeDataFolder();
    const fs::path archive = dir / "data.zip";
    ASSERT_TRUE(UtilityZip::Zip({(dir / "data").string()}, archive.string(), "pw"));
    const Bytes bytes = ReadBytes(archive);

    std::ifstream file(archive, std::ios::binary);
    EXPECT_TRUE(UtilityZip::UnzipFile(&file, (dir / "s").string(), "pw"));
    EXPECT_EQ(ReadText(dir / "s/data/sub/b.txt"), "beta");

    std::istringstream memory(std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(UtilityZip::UnzipFile(&memory, (dir / "m").string(), "pw"));
    EXPECT_EQ(ReadText(dir / "m/data/a.txt"), "alpha");

    EXPECT_TRUE(UtilityZip::UnzipFile(std::span<const uint8_t>(bytes), (dir / "b").string(), "pw"));
    EXPECT_EQ(ReadText(dir / "b/data/a.txt"), "alpha");

    RecordingUnzip cb;
    // The cast chooses the stream overload. The same cb serves all four failing calls: null
    // stream, empty output folder, empty archive path and missing file each still end with
    // OnFinished(false), which is why four values are expected.
    EXPECT_FALSE(UtilityZip::UnzipFile(static_cast<std::istream*>(nullptr), (dir / "n").string(), "", &cb));
    EXPECT_FALSE(UtilityZip::UnzipFile(std::span<const uint8_t>(bytes), "", "pw", &cb));
    EXPECT_FALSE(UtilityZip::UnzipFile(std::string(), (dir / "n").string(), "", &cb));
    EXPECT_FALSE(UtilityZip::UnzipFile((dir / "missing.zip").string(), (dir / "n").string(), "", &cb));
    EXPECT_EQ(cb.finished, (std::vector<bool>{false, false, false, false}));
}

TEST_F(UtilityZipTest, CallbacksSkipEntries) {
    MakeDataFolder();
    WriteText(dir / "top.txt", "top");
    const fs::path archive = dir / "a.zip";
    RecordingZip zcb;
    // Refusing a folder drops everything under it too: b.txt is missing from the list below though
    // its own name was never refused.
    zcb.skip = "/data/sub/";
    ASSERT_TRUE(UtilityZip::Zip({(dir / "data").string(), (dir / "top.txt").string()}, archive.string(), "", &zcb));
    EXPECT_EQ(json::parse(Oracle("list " + Quote(archive.string()))), json({"/data/", "/data/a.txt", "/top.txt"}));
    // Post calls run in another order than the entries: /data/ is reported after the contents of
    // the folder, though its entry is stored first.
    EXPECT_EQ(zcb.post, (std::vector<std::string>{"/data/a.txt", "/data/", "/top.txt"}));

    RecordingUnzip ucb;
    ucb.skip = "/data/a.txt";
    // A skipped entry isn't a failure: the result stays true.
    ASSERT_TRUE(UtilityZip::UnzipFile(archive.string(), (dir / "o").string(), "", &ucb));
    EXPECT_FALSE(fs::exists(dir / "o/data/a.txt"));
    EXPECT_EQ(ReadText(dir / "o/top.txt"), "top");

    UtilityZip::UnzipCallback_Zip done((dir / "a.zip").string());
    std::vector<std::pair<bool, std::string>> calls;
    done.onFinished = [&](bool r, const std::string& p) { calls.emplace_back(r, p); };
    EXPECT_TRUE(UtilityZip::UnzipFile(archive.string(), (dir / "p").string(), "", &done));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(true, (dir / "a.zip").string()));
}

TEST_F(UtilityZipTest, PackingStopsAtAMissingPathAndFailsOnAnUnreadableFile) {
    WriteText(dir / "one.txt", "1");
    WriteText(dir / "two.txt", "2");
    const fs::path archive = dir / "a.zip";
    RecordingZip cb;
    // The missing path sits in the middle: one.txt before it stays packed in a readable archive,
    // two.txt after it is not packed.
    EXPECT_FALSE(UtilityZip::Zip({(dir / "one.txt").string(), (dir / "nope").string(), (dir / "two.txt").string()},
                                 archive.string(), "", &cb));
    EXPECT_EQ(cb.finished, std::vector<bool>{false});
    EXPECT_EQ(json::parse(Oracle("list " + Quote(archive.string()))), json({"/one.txt"}));

    // A file inside a folder that cannot be read fails the whole packing.
    WriteText(dir / "f/good.txt", "g");
    // gone.txt never exists, so the link can be listed in its folder but not opened. Unlike
    // removed permissions, this also fails for a root user.
    fs::create_symlink(dir / "f/gone.txt", dir / "f/dangling.txt");
    EXPECT_FALSE(UtilityZip::Zip({(dir / "f").string()}, (dir / "f.zip").string()));
    EXPECT_EQ(log.Count("[ZipUtility.ZipFile]: "), 2u);

    // No paths: an empty but valid archive.
    EXPECT_TRUE(UtilityZip::Zip({}, (dir / "empty.zip").string()));
    EXPECT_EQ(Oracle("list " + Quote((dir / "empty.zip").string())), "[]");
    EXPECT_FALSE(UtilityZip::Zip({(dir / "one.txt").string()}, ""));
}

// Restores the shipped limits after a test that lowers them.
struct LimitsScope {
    // Member initialisers run before the constructor body, so saved holds the old limits before
    // SetLimits changes them. The destructor also runs when a failed ASSERT leaves the test early,
    // so later tests don't inherit the lowered values.
    ZipSupport::Limits saved = ZipSupport::GetLimits();
    explicit LimitsScope(const ZipSupport::Limits& limits) { ZipSupport::SetLimits(limits); }
    ~LimitsScope() { ZipSupport::SetLimits(saved); }
};

TEST_F(UtilityZipTest, ArchivesThatInflateOverTheLimitsAreRefusedBeforeAnythingIsWritten) {
    // With the shipped limits: 20 MB of zeros deflate a thousandfold.
    const fs::path bomb =
        MakeArchive(dir, "bomb.zip",
                    json::array({{{"name", "first.txt"}, {"data", "ok"}}, {{"name", "z.bin"}, {"zeros", 20 << 20}}}));
    const Bytes bytes = ReadBytes(bomb);
    // 20 << 20 is 20971520 bytes, so an archive under 100000 bytes means a ratio above 209.
    EXPECT_LT(bytes.size(), 100000u);

    EXPECT_EQ(UtilityZip::UnzipByte(bytes, "z.bin"), std::nullopt);
    RecordingUnzip cb;
    EXPECT_FALSE(UtilityZip::UnzipFile(bomb.string(), (dir / "p").string(), "", &cb));
    EXPECT_EQ(cb.finished, std::vector<bool>{false});
    // first.txt is within the limits and comes first, so an empty list shows that the whole
    // archive is judged before its first entry is written.
    EXPECT_TRUE(cb.seen.empty());
    std::ifstream stream(bomb, std::ios::binary);
    EXPECT_FALSE(UtilityZip::UnzipFile(&stream, (dir / "s").string()));
    EXPECT_FALSE(UtilityZip::UnzipFile(std::span<const uint8_t>(bytes), (dir / "b").string()));
    for (const char* out : {"p", "s", "b"}) EXPECT_TRUE(fs::is_empty(dir / out)) << out;
    // One line from UnzipByte and one from each of the three UnzipFile forms: path, stream and
    // memory.
    ASSERT_EQ(log.Count("[ZipUtility.UnzipFile]: "), 4u);
    for (const auto& line : log.lines) EXPECT_NE(line.find("z.bin"), std::string::npos) << line;
    for (const auto& line : log.lines) EXPECT_NE(line.find("zip_max_ratio"), std::string::npos) << line;
    // The small entry beside it is still readable on its own.
    EXPECT_EQ(UtilityZip::UnzipByte(bytes, "first.txt"), AsBytes("ok"));

    // Lowered limits: stored entries (ratio 1) over the entry or the archive
    // cap, and an entry that inflates to more than it declares.
    const LimitsScope low({/*entryBytes*/ 3000, /*archiveBytes*/ 5000, /*ratio*/ 200});
    // Chosen around the caps of 3000 and 5000: one k4 entry is over the first, while three k2
    // entries pass it singly, 2000 each, but add up to 6000. Storing them uncompressed keeps the
    // ratio cap out of it.
    const std::string k2(2000, 'k'), k4(4000, 'k');
    struct Case {
        const char* what;
        json entries;
        const char* named;    // what the log line names
        bool lastEntryAlone;  // whether UnzipByte of the last entry is refused too
    };
    // In the last case the declared 10 bytes pass the caps, so only inflating the 2000 real ones
    // can reveal the mismatch. The output folder must be empty even then, so no partial file may
    // stay.
    const std::vector<Case> cases = {
        {"entry over its cap",
         json::array({{{"name", "a.txt"}, {"data", "a"}}, {{"name", "big.txt"}, {"data", k4}, {"stored", true}}}),
         "zip_max_entry_bytes", true},
        {"archive over its cap",
         json::array({{{"name", "x.txt"}, {"data", k2}, {"stored", true}},
                      {{"name", "y.txt"}, {"data", k2}, {"stored", true}},
                      {{"name", "z.txt"}, {"data", k2}, {"stored", true}}}),
         "zip_max_archive_bytes", false},
        {"entry inflating past its declared size", json::array({{{"name", "lie.txt"}, {"data", k2}, {"declared", 10}}}),
         "more than its declared size", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path archive = MakeArchive(dir, "l" + std::to_string(n) + ".zip", c.entries);
        const fs::path out = dir / ("l" + std::to_string(n++));
        // Cleared for each case because the exact number of lines is checked below.
        log.lines.clear();
        EXPECT_FALSE(UtilityZip::UnzipFile(archive.string(), out.string()));
        EXPECT_TRUE(fs::is_empty(out));
        // Reading one entry inflates only that one.
        const std::string last = c.entries.back()["name"];
        // z.txt takes only 2000 bytes on its own, under the entry cap, so it can be read although
        // its archive as a whole is refused.
        EXPECT_EQ(UtilityZip::UnzipByte(ReadBytes(archive), last).has_value(), !c.lastEntryAlone);
        // UnzipFile logs one line in every case; UnzipByte adds a second only when it refuses too.
        ASSERT_EQ(log.lines.size(), c.lastEntryAlone ? 2u : 1u);
        for (const auto& line : log.lines) EXPECT_NE(line.find(c.named), std::string::npos) << line;
    }
}
