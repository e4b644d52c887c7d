// The one entry loop: the launcher's form keeps going past a failing entry
// but never past the zip caps, and every unpacking path refuses the same
// hostile archive before writing anything.

#include "system/archive/ArchiveUnpacker.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <nlohmann/json.hpp>

#include "ArchiveTestSupport.h"
#include "system/archive/UtilityZip.h"
#include "system/archive/ZipSupport.h"

using namespace archive_test;
using nlohmann::json;

namespace {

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

TEST_F(ArchiveUnpackerTest, AnArchiveOverTheCapsWritesNothingOnAnyPath) {
    // 8 MiB of zeros deflate to about 8 KB: far over the ratio cap.
    const fs::path bomb = MakeArchive(
        dir, "bomb.zip", json::array({{{"name", "a.txt"}, {"data", "ok"}}, {{"name", "d/z.bin"}, {"zeros", 8 << 20}}}));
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
    EXPECT_THROW(ArchiveUnpacker::Run(za, (dir / "run").string(), {}), ZipSupport::Failure);
    zip_discard(za);

    for (const char* out : {"launcher", "wrapper", "run"}) {
        EXPECT_FALSE(fs::exists(dir / out / "a.txt")) << out;
        EXPECT_FALSE(fs::exists(dir / out / "d" / "z.bin")) << out;
    }
    ASSERT_EQ(log.Count("[ZipUtility.UnzipFile]: "), 2u);
    for (const auto& line : log.lines) EXPECT_NE(line.find("zip_max_ratio"), std::string::npos) << line;
}

TEST_F(ArchiveUnpackerTest, TheLauncherFormWritesTheGoodEntriesPastARefusedOne) {
    const fs::path archive = MakeArchive(dir, "mixed.zip",
                                         json::array({{{"name", "one.txt"}, {"data", "1"}},
                                                      {{"name", "../out.txt"}, {"data", "x"}},
                                                      {{"name", "deep/two.txt"}, {"data", "22"}}}));
    const fs::path folder = dir / "box" / "in";
    ArchiveUnpacker::Progress progress;
    ArchiveUnpacker::Unpack(archive.string(), folder.string(), progress);
    EXPECT_TRUE(progress.opened);
    EXPECT_FALSE(progress.refused);
    EXPECT_EQ(progress.failedEntries, 1);
    EXPECT_EQ(progress.filesHandled.load(), 3);
    EXPECT_EQ(ReadText(folder / "one.txt"), "1");
    EXPECT_EQ(ReadText(folder / "deep" / "two.txt"), "22");
    EXPECT_FALSE(fs::exists(dir / "box" / "out.txt"));
    EXPECT_EQ(log.Count("[ZipUtility.UnzipFile]: "), 1u);
}

}  // namespace
