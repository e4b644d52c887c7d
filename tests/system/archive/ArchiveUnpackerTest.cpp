// The one entry loop: the launcher's form keeps going past a failing entry
// but never past the zip caps, every unpacking path refuses the same hostile
// archive before writing anything, and a kill while an entry (or LZMA
// output) replaces a file leaves the old file or the new one.

#include "system/archive/ArchiveUnpacker.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <nlohmann/json.hpp>

#include "ArchiveTestSupport.h"
#include "support/KillDuringWrites.h"
#include "system/archive/UtilityLZMA.h"
#include "system/archive/UtilityZip.h"
#include "system/archive/ZipSupport.h"

using namespace archive_test;
using nlohmann::json;

namespace {

// The oracle writes the archive from a JSON list of entries, so a test can include names such as
// "../out.txt" without relying on the code under test. The spec is kept beside the archive, as in
// bomb.zip.json.
fs::path MakeArchive(const Scratch& dir, const std::string& name, const json& entries) {
    const fs::path spec = dir / (name + ".json");
    WriteText(spec, entries.dump());
    const fs::path archive = dir / name;
    Oracle("make " + Quote(archive.string()) + " " + Quote(spec.string()));
    return archive;
}

class ArchiveUnpackerTest : public ::testing::Test {
protected:
    Scratch dir;
    ErrorLog log;
};

// The harmless a.txt comes first in the archive. If a path checked the caps only on reaching the
// oversized entry, a.txt would already be on disk and the existence checks below would fail.
TEST_F(ArchiveUnpackerTest, AnArchiveOverTheCapsWritesNothingOnAnyPath) {
    // 8 MiB of zeros deflate to about 8 KB: far over the ratio cap.
    const fs::path bomb = MakeArchive(
        dir, "bomb.zip", json::array({{{"name", "a.txt"}, {"data", "ok"}}, {{"name", "d/z.bin"}, {"zeros", 8 << 20}}}));
    // Confirms the input is what the test needs: 8 MiB from under 64 KiB is a ratio above 128.
    ASSERT_LT(fs::file_size(bomb), 64u * 1024);

    ArchiveUnpacker::Progress progress;
    ArchiveUnpacker::Unpack(bomb.string(), (dir / "launcher").string(), progress);
    EXPECT_TRUE(progress.opened);
    EXPECT_TRUE(progress.refused);
    EXPECT_FALSE(progress.Whole());
    EXPECT_EQ(progress.filesHandled.load(), 0);

    EXPECT_FALSE(UtilityZip::UnzipFile(bomb.string(), (dir / "wrapper").string()));

    int err = 0;
    zip_t* za = zip_open(bomb.string().c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    // Run works on an archive the caller has opened and reports the refusal by throwing, where
    // Unpack fills in progress and UnzipFile returns false. The handle is still the test's to
    // discard afterwards.
    EXPECT_THROW(ArchiveUnpacker::Run(za, (dir / "run").string(), {}), ZipSupport::Failure);
    zip_discard(za);

    for (const char* out : {"launcher", "wrapper", "run"}) {
        EXPECT_FALSE(fs::exists(dir / out / "a.txt")) << out;
        EXPECT_FALSE(fs::exists(dir / out / "d" / "z.bin")) << out;
    }
    // Two lines, one each from Unpack and UnzipFile; the exception from Run adds none. The
    // assertion also keeps the loop below from passing on an empty log.
    ASSERT_EQ(log.Count("[ZipUtility.UnzipFile]: "), 2u);
    for (const auto& line : log.lines) EXPECT_NE(line.find("zip_max_ratio"), std::string::npos) << line;
}

TEST_F(ArchiveUnpackerTest, TheLauncherFormWritesTheGoodEntriesPastARefusedOne) {
    const fs::path archive = MakeArchive(dir, "mixed.zip",
                                         json::array({{{"name", "one.txt"}, {"data", "1"}},
                                                      {{"name", "../out.txt"}, {"data", "x"}},
                                                      {{"name", "deep/two.txt"}, {"data", "22"}}}));
    // Nested two levels down so that "../out.txt" would land in box, still inside the scratch
    // directory, where the check below looks for it.
    const fs::path folder = dir / "box" / "in";
    ArchiveUnpacker::Progress progress;
    ArchiveUnpacker::Unpack(archive.string(), folder.string(), progress);
    EXPECT_TRUE(progress.opened);
    EXPECT_FALSE(progress.refused);
    EXPECT_EQ(progress.failedEntries, 1);
    // The refused entry counts as handled too: three handled, one failed, two written.
    EXPECT_EQ(progress.filesHandled.load(), 3);
    EXPECT_EQ(ReadText(folder / "one.txt"), "1");
    EXPECT_EQ(ReadText(folder / "deep" / "two.txt"), "22");
    EXPECT_FALSE(fs::exists(dir / "box" / "out.txt"));
    EXPECT_EQ(log.Count("[ZipUtility.UnzipFile]: "), 1u);
}

}  // namespace

namespace {

// 1 MiB of one letter per version, so a mix of two shows.
constexpr size_t kVersionBytes = size_t{1} << 20;
// A missing or cut-off file fails on size. A full-sized mix fails because some character differs
// from the first: a run of a followed by b is rejected at the first b.
bool WholeVersion(const std::string& text) {
    return text.size() == kVersionBytes && text.find_first_not_of(text[0]) == std::string::npos;
}

TEST_F(ArchiveUnpackerTest, AKillDuringAnUnzipOrADecompressionLeavesOneWholeFile) {
    // Two archives whose one entry differs: unpacked in turn over one folder.
    std::vector<fs::path> archives;
    for (const char* letter : {"a", "b"}) {
        const fs::path spec = dir / (std::string(letter) + ".spec.json");
        // Both archives name their entry v.bin and give it the same length, so each unpack
        // replaces the other's file and only the letter tells the versions apart.
        WriteText(spec, json::array({{{"name", "v.bin"}, {"data", std::string(kVersionBytes, letter[0])}}}).dump());
        archives.push_back(dir / (std::string(letter) + ".zip"));
        Oracle("make " + Quote(archives.back().string()) + " " + Quote(spec.string()));
    }
    const fs::path out = dir / "out";
    // Puts a whole version in place before any kill, so a writer stopped before its first
    // replacement still leaves a file that passes WholeVersion.
    ASSERT_TRUE(UtilityZip::UnzipFile(archives[0].string(), out.string()));
    {
        SCOPED_TRACE("zip entries");
        // An even k unpacks the archive of a, an odd k that of b, over the same folder.
        support::KillDuringWrites([&](int k) { return UtilityZip::UnzipFile(archives[k % 2].string(), out.string()); },
                                  [&] { return ReadText(out / "v.bin"); }, WholeVersion);
    }
    {
        SCOPED_TRACE("LZMA output");
        std::vector<Bytes> packed;
        for (char letter : {'c', 'd'}) {
            const fs::path file = dir / (std::string(1, letter) + ".lzma");
            // Compress writes to a file while Decompress takes bytes from memory, so the packed
            // form is read back once here and reused by every write below.
            UtilityLZMA::Compress(Bytes(kVersionBytes, static_cast<uint8_t>(letter)), file.string());
            packed.push_back(ReadBytes(file));
        }
        const fs::path target = dir / "lzma.bin";
        // The first LZMA output is written before the kills start, for the same reason as the
        // first unzip.
        UtilityLZMA::Decompress(packed[0], target.string());
        support::KillDuringWrites(
            [&](int k) {
                UtilityLZMA::Decompress(packed[k % 2], target.string());
                // The callback has to report success as the unzip one does; reaching this line
                // means Decompress returned without throwing.
                return true;
            },
            [&] { return ReadText(target); }, WholeVersion);
    }
}

}  // namespace
