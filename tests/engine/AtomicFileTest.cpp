// The one atomic file replacement: old or new, never a mix, no temporary
// left after a failure; and a kill at any moment of any of its forms leaves
// one whole version.

#include "engine/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/KillDuringWrites.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::AtomicFile;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t FilesIn(const fs::path& dir) {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// Version k: 1 MiB of one letter, so a mix of two versions shows.
constexpr size_t kVersionBytes = size_t{1} << 20;
std::string Version(int k) { return std::string(kVersionBytes, static_cast<char>('a' + k % 26)); }
bool Whole(const std::string& text) {
    return text.size() == kVersionBytes && text.find_first_not_of(text[0]) == std::string::npos;
}

class AtomicFileTest : public ::testing::Test {
protected:
    support::TempDir dir{"atomicfile"};
    fs::path target = fs::path(dir.Path()) / "data.bin";
};

TEST_F(AtomicFileTest, ReplacesWholeOrNotAtAll) {
    ASSERT_TRUE(AtomicFile::Write(target, std::string_view("old")));
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.Append("new "));
        ASSERT_TRUE(file.Append("text"));
        EXPECT_EQ(ReadAll(target), "old");  // unchanged until the commit
        // Not committed: the old file stays, the temporary goes.
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.Append("new text"));
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadAll(target), "new text");
    EXPECT_EQ(FilesIn(dir.Path()), 1u);

    // A missing folder is an error (unless asked to make it), reported.
    std::string error;
    const fs::path nested = fs::path(dir.Path()) / "no" / "such" / "f.txt";
    EXPECT_FALSE(AtomicFile::Write(nested, std::string_view("x"), &error));
    EXPECT_NE(error.find(nested.string()), std::string::npos) << error;
    EXPECT_TRUE(AtomicFile::Write(nested, std::string_view("x"), nullptr, /*makeFolders*/ true));
    EXPECT_EQ(ReadAll(nested), "x");

    // A target that cannot be replaced (a folder) keeps it and leaves no
    // temporary.
    const fs::path folder = fs::path(dir.Path()) / "folder";
    fs::create_directories(folder / "inside");
    EXPECT_FALSE(AtomicFile::Write(folder, std::string_view("x"), &error));
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_EQ(FilesIn(dir.Path()), 1u);

    // Replace moves a file written elsewhere in the folder over the target.
    const fs::path written = fs::path(dir.Path()) / "download.part";
    std::ofstream(written) << "downloaded";
    EXPECT_TRUE(AtomicFile::Replace(written, target));
    EXPECT_EQ(ReadAll(target), "downloaded");
    EXPECT_FALSE(fs::exists(written));
}

TEST_F(AtomicFileTest, AKillDuringAnyFormLeavesOneWholeVersion) {
    ASSERT_TRUE(AtomicFile::Write(target, Version(0)));
    auto read = [&] { return ReadAll(target); };
    {
        SCOPED_TRACE("whole writes");
        support::KillDuringWrites([&](int k) { return AtomicFile::Write(target, Version(k)); }, read, Whole);
    }
    {
        SCOPED_TRACE("written in pieces");
        support::KillDuringWrites(
            [&](int k) {
                const std::string v = Version(k);
                AtomicFile file(target);
                for (size_t at = 0; at < v.size(); at += 4096)
                    if (!file.Append(v.data() + at, 4096)) return false;
                return file.Commit();
            },
            read, Whole);
    }
    {
        SCOPED_TRACE("without the flushes (content fetched again when damaged)");
        support::KillDuringWrites(
            [&](int k) {
                AtomicFile file(target);
                file.SkipFlush();
                return file.Append(Version(k)) && file.Commit();
            },
            read, Whole);
    }
    {
        SCOPED_TRACE("a finished file moved into place");
        const fs::path written = fs::path(dir.Path()) / "next.part";
        support::KillDuringWrites(
            [&](int k) {
                std::ofstream(written, std::ios::binary | std::ios::trunc) << Version(k);
                return AtomicFile::Replace(written, target);
            },
            read, Whole);
        fs::remove(written);
    }
    // The killed writers' temporaries go with the next write of the target.
    ASSERT_TRUE(AtomicFile::Write(target, Version(1)));
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST_F(AtomicFileTest, OnlyTemporariesOfWritersThatAreGoneAreRemoved) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string gone = "." + target.filename().string() + ".tmp-" + std::to_string(child) + "-0";
    const std::string alive = "." + target.filename().string() + ".tmp-" + std::to_string(getppid()) + "-0";
    const std::string other = ".other.bin.tmp-" + std::to_string(child) + "-0";
    for (const std::string& n : {gone, alive, other}) std::ofstream(fs::path(dir.Path()) / n) << "partial";
    ASSERT_TRUE(AtomicFile::Write(target, std::string_view("new")));
    EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / gone));
    EXPECT_TRUE(fs::exists(fs::path(dir.Path()) / alive));  // its writer may still be at work
    EXPECT_TRUE(fs::exists(fs::path(dir.Path()) / other));  // another target's
}

}  // namespace
