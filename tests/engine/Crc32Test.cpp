#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Crc32.h"
#include "support/TempDir.h"

using engine::Crc32;

namespace {

struct Slice {
    size_t offset, length;
    uint32_t start;
};

// Python's zlib.crc32 of each slice, continued from its start value.
std::vector<uint32_t> PythonCrcs(const support::TempDir& dir, const std::string& bytes,
                                 const std::vector<Slice>& slices) {
    std::ostringstream list;
    for (const Slice& s : slices) list << s.offset << ' ' << s.length << ' ' << s.start << '\n';
    const std::string data = dir.Write("data.bin", bytes), cases = dir.Write("cases.txt", list.str());
    const std::string cmd =
        "python3 -c 'import sys, zlib\n"
        "d = open(sys.argv[1], \"rb\").read()\n"
        "for line in open(sys.argv[2]):\n"
        "    o, n, c = map(int, line.split())\n"
        "    print(zlib.crc32(d[o:o + n], c))' " +
        data + " " + cases;
    std::vector<uint32_t> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    unsigned long v = 0;
    while (std::fscanf(p, "%lu", &v) == 1) out.push_back(uint32_t(v));
    pclose(p);
    return out;
}

// Every length around the folding's steps (256-byte rounds, 16-byte lanes,
// the last few bytes), at aligned and unaligned starts, from zero and from a
// running value, as one buffer read in slices continues it.
TEST(Crc32Test, EveryPathAgreesWithZlibOnLengthsAroundItsSteps) {
    support::TempDir dir("crc32");
    std::string bytes(size_t(1) << 20 | 333, '\0');
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x >> 24);
    }
    std::vector<Slice> slices;
    for (size_t length :
         {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(255), size_t(256), size_t(257), size_t(271),
          size_t(272), size_t(287), size_t(511), size_t(512), size_t(4103), size_t(65536 + 31), size_t(1) << 20}) {
        for (size_t offset : {size_t(0), size_t(1), size_t(7), size_t(333)}) {
            for (uint32_t start : {0u, 0xDEADBEEFu, 0xFFFFFFFFu}) slices.push_back({offset, length, start});
        }
    }
    const std::vector<uint32_t> want = PythonCrcs(dir, bytes, slices);
    ASSERT_EQ(want.size(), slices.size());
    for (size_t i = 0; i < slices.size(); ++i) {
        const Slice& s = slices[i];
        const char* p = bytes.data() + s.offset;
        SCOPED_TRACE(testing::Message() << "offset " << s.offset << " length " << s.length << " from " << s.start);
        EXPECT_EQ(Crc32::Update(s.start, p, s.length), want[i]);
        EXPECT_EQ(Crc32::UpdatePortable(s.start, p, s.length), want[i]);
        if (Crc32::WideAvailable()) {
            EXPECT_EQ(Crc32::UpdateWide(s.start, p, s.length), want[i]);
        }
    }
    // A damaged byte anywhere changes the sum: first, inside a round, in the
    // last lanes and in the last bytes.
    const uint32_t whole = Crc32::Update(0, bytes.data(), bytes.size());
    for (size_t at : {size_t(0), size_t(300), bytes.size() / 2, bytes.size() - 40, bytes.size() - 1}) {
        std::string damaged = bytes;
        damaged[at] ^= 0x10;
        EXPECT_NE(Crc32::Update(0, damaged.data(), damaged.size()), whole) << at;
    }
}

}  // namespace
