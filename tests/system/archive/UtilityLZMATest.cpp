/*
 * Checks LZMA packing and unpacking against the xz tool and a helper script reached through
 * Oracle, so an error that our packer and unpacker share would still show. Data goes both ways:
 * our output is read by the others, and their output by us. The tests read and patch the 13-byte
 * header directly: one property byte, four bytes of dictionary size, eight of data length. The
 * rest pins down failure: a std::runtime_error, and an output path left as it was.
 */
#include "system/archive/UtilityLZMA.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ArchiveTestSupport.h"

using namespace archive_test;

namespace {

class UtilityLZMATest : public ::testing::Test {
protected:
    Scratch dir;
};

// Builds the value from the last byte down, so F4 01 followed by six zeros gives 0x01F4, or 500.
// It does no bounds check: b must hold at least at + 8 bytes.
uint64_t LittleEndian64(const Bytes& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

}  // namespace

TEST_F(UtilityLZMATest, CompressWritesTheAloneLayoutThatXzAndPythonRead) {
    for (const Bytes& data : {Bytes{}, AsBytes("a"), SampleData(300000, 3)}) {
        SCOPED_TRACE(data.size());
        const fs::path packed = dir / "p.lzma";
        UtilityLZMA::Compress(data, packed.string());
        const Bytes file = ReadBytes(packed);
        ASSERT_GE(file.size(), 13u);
        // 0x5D is 93, which is (2 * 5 + 0) * 9 + 3, so pb 2, lp 0 and lc 3; the other four bytes
        // are the dictionary size 0x00400000, 4 MiB, low byte first.
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 5), (Bytes{0x5D, 0x00, 0x00, 0x40, 0x00}));
        EXPECT_EQ(LittleEndian64(file, 5), data.size());

        ASSERT_EQ(Shell("xz --format=lzma -dc " + Quote(packed.string()) + " > " + Quote((dir / "xz.out").string())),
                  0);
        EXPECT_EQ(ReadBytes(dir / "xz.out"), data);
        Oracle("lzma-unpack " + Quote(packed.string()) + " " + Quote((dir / "py.out").string()));
        EXPECT_EQ(ReadBytes(dir / "py.out"), data);

        UtilityLZMA::Decompress(file, (dir / "ours.out").string());
        EXPECT_EQ(ReadBytes(dir / "ours.out"), data);
    }
}

TEST_F(UtilityLZMATest, DecompressReadsEndMarkedStreamsOfUnknownLength) {
    const Bytes data = SampleData(150000, 11);
    WriteBytes(dir / "in", data);
    ASSERT_EQ(Shell("xz --format=lzma -c " + Quote((dir / "in").string()) + " > " + Quote((dir / "xz.lzma").string())),
              0);
    Oracle("lzma-pack " + Quote((dir / "in").string()) + " " + Quote((dir / "py.lzma").string()));
    for (const char* name : {"xz.lzma", "py.lzma"}) {
        SCOPED_TRACE(name);
        const Bytes packed = ReadBytes(dir / name);
        EXPECT_EQ(LittleEndian64(packed, 5), UINT64_MAX);  // length unknown, end marker follows
        UtilityLZMA::Decompress(packed, (dir / "out").string());
        EXPECT_EQ(ReadBytes(dir / "out"), data);

        // The same stream with its length written into the header: a known
        // length followed by an end marker reads as well.
        Bytes known = packed;
        // 150000 is 0x0249F0, so bytes 5 to 12 become F0 49 02 and five zeros.
        for (int i = 0; i < 8; ++i) known[5 + static_cast<size_t>(i)] = static_cast<uint8_t>(data.size() >> (8 * i));
        UtilityLZMA::Decompress(known, (dir / "known").string());
        EXPECT_EQ(ReadBytes(dir / "known"), data);
    }
}

TEST_F(UtilityLZMATest, DamagedInputThrowsAndKeepsTheOldOutput) {
    const fs::path packed = dir / "p.lzma";
    UtilityLZMA::Compress(SampleData(50000, 5), packed.string());
    const Bytes good = ReadBytes(packed);
    WriteText(dir / "out", "previous");

    const Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    EXPECT_THROW(UtilityLZMA::Decompress(truncated, (dir / "out").string()), std::runtime_error);
    // Twelve bytes is one short of the header.
    EXPECT_THROW(UtilityLZMA::Decompress(Bytes(good.begin(), good.begin() + 12), (dir / "out").string()),
                 std::runtime_error);
    Bytes badProps = good;
    badProps[0] = 0xFF;  // lc/lp/pb out of range
    EXPECT_THROW(UtilityLZMA::Decompress(badProps, (dir / "out").string()), std::runtime_error);
    EXPECT_EQ(ReadText(dir / "out"), "previous");
    // Just p.lzma and out may remain; a leftover partial file would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Root()), fs::directory_iterator()), 2);  // no temporaries left

    EXPECT_THROW(UtilityLZMA::Compress(AsBytes("x"), (dir / "no/such/folder/f").string()), std::runtime_error);
}

TEST_F(UtilityLZMATest, AHeaderDeclaringAHugeDictionaryIsRefusedNotReserved) {
    const Bytes data = SampleData(20000, 9);
    WriteBytes(dir / "in", data);
    Oracle("lzma-pack " + Quote((dir / "in").string()) + " " + Quote((dir / "xz.lzma").string()));
    Bytes packed = ReadBytes(dir / "xz.lzma");
    ASSERT_GE(packed.size(), 13u);
    // A larger dictionary than the encoder used still decodes the stream, so
    // only the declared size decides: 4 GiB - 1 is refused at the header.
    for (int i = 1; i <= 4; ++i) packed[static_cast<size_t>(i)] = 0xFF;
    // EXPECT_THROW alone can't look at the message, and other damage also throws
    // std::runtime_error, so the text has to show that the dictionary size caused the refusal.
    try {
        UtilityLZMA::Decompress(packed, (dir / "out").string());
        ADD_FAILURE() << "decoded with a 4 GiB dictionary";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("memory limit"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir / "out"));
    // 64 MiB (what xz -9 declares) is within the limit.
    packed[1] = 0x00, packed[2] = 0x00, packed[3] = 0x00, packed[4] = 0x04;
    // The input differs from the refused one in the dictionary bytes alone, so the stream itself
    // was not the reason for the refusal.
    UtilityLZMA::Decompress(packed, (dir / "out").string());
    EXPECT_EQ(ReadBytes(dir / "out"), data);
}
