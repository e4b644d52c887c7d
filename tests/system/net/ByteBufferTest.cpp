/*
 * Checks CByteBuffer's wire format and its behaviour at the edges. Encodings are built as a list
 * of cases, sent to the Python oracle in one batch and compared in both directions: our bytes with
 * its bytes, and our reads over its bytes. The remaining tests use fixed byte strings to pin down
 * short reads, refused input, the position shared by reads and writes, closed and fixed buffers,
 * copying and logging. A recurring check is where the position and length stand after a failure,
 * since callers can see both.
 */
#include "system/net/CByteBuffer.h"

#include "engine/Log.h"

#include "NetLogCapture.h"
#include "ByteBufferOracle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

// Makes a buffer with fixed content and the position at 0: it can be read, but writes to it are
// refused, as ByteBufferState checks.
CByteBuffer Over(const Bytes& b) { return CByteBuffer(std::span<const uint8_t>(b)); }

std::string HexOf(const CByteBuffer& b) { return oracle::Hex(b.ToBytes()); }

// Seventeen significant digits bring a double back exactly, and so also a float widened to one.
// Infinities and NaN are spelled out by hand because the C library may print them in more than one
// way.
std::string FloatText(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char s[64];
    std::snprintf(s, sizeof s, "%.17g", v);
    return s;
}

// One encoding case: how we write it, how we read it back (from the oracle's
// bytes) and the oracle command that produces the expected bytes.
struct Case {
    std::string label;
    std::function<void(CByteBuffer&)> write;
    std::function<bool(CByteBuffer&)> readBack;
    std::string command;
};

// Takes the write and read methods as member pointers. The lambdas capture by value because they
// run long after this call has returned. The read result is cast to T, since a reader may return a
// type other than the one the case was built with. For example, kind "i16" and -2 give the command
// "enc i16 -2".
template <typename T, typename W, typename R>
Case IntCase(const char* kind, T v, W w, R r) {
    return {std::string(kind) + " " + std::to_string(v), [=](CByteBuffer& b) { (b.*w)(v); },
            [=](CByteBuffer& b) { return static_cast<T>((b.*r)()) == v; },
            std::string("enc ") + kind + " " + std::to_string(v)};
}

// Compares bit patterns, not values: -0.0f == 0.0f is true, yet their bits are 80000000 and
// 00000000, so a lost sign would otherwise pass.
Case FloatCase(float v) {
    return {"f32 " + FloatText(v), [=](CByteBuffer& b) { b.WriteFloat(v); },
            [=](CByteBuffer& b) { return std::bit_cast<uint32_t>(b.ReadFloat()) == std::bit_cast<uint32_t>(v); },
            "enc f32 " + FloatText(v)};
}

Case DoubleCase(double v) {
    return {"f64 " + FloatText(v), [=](CByteBuffer& b) { b.WriteDouble(v); },
            [=](CByteBuffer& b) { return std::bit_cast<uint64_t>(b.ReadDouble()) == std::bit_cast<uint64_t>(v); },
            "enc f64 " + FloatText(v)};
}

Case TextCase(const std::string& text) {
    return {"str of " + std::to_string(text.size()) + " bytes", [=](CByteBuffer& b) { b.WriteString(text); },
            [=](CByteBuffer& b) { return b.ReadString() == text; }, "enc str " + oracle::Hex(text)};
}

Case SizeCase(int32_t n) {
    return {"size " + std::to_string(n),
            [=](CByteBuffer& b) {
                // WriteSize returns the number of bytes it wrote: 1 up to 254, 3 up to 65534 (a
                // marker byte and 16 bits), and 7 beyond that (marker, 16-bit marker and 32 bits).
                EXPECT_EQ(b.WriteSize(n), n <= 254 ? 1 : n <= 65534 ? 3 : 7);
            },
            [=](CByteBuffer& b) { return b.ReadSize() == static_cast<uint32_t>(n); }, "enc size " + std::to_string(n)};
}

// Collects hand-picked values at the ends of each range and around the points where an encoding
// changes length, then adds seeded random ones. The order matters only in that answers are matched
// to cases by index.
std::vector<Case> AllCases() {
    using B = CByteBuffer;
    std::vector<Case> cases;
    for (uint32_t v : {0u, 1u, 127u, 128u, 255u}) cases.push_back(IntCase("u8", v, &B::WriteByte, &B::ReadByte));
    for (int32_t v : {-128, -1, 0, 1, 127}) cases.push_back(IntCase("i8", v, &B::WriteSByte, &B::ReadSByte));
    for (int16_t v : {int16_t(-32768), int16_t(-2), int16_t(0), int16_t(32767)})
        cases.push_back(IntCase("i16", v, &B::WriteShort, &B::ReadShort));
    for (uint16_t v : {uint16_t(0), uint16_t(1), uint16_t(65535)})
        cases.push_back(IntCase("u16", v, &B::WriteUShort, &B::ReadUShort));
    for (int32_t v : {std::numeric_limits<int32_t>::min(), -1, 0, 1, std::numeric_limits<int32_t>::max()})
        cases.push_back(IntCase("i32", v, &B::WriteInt, &B::ReadInt));
    for (uint32_t v : {0u, 0xDEADBEEFu, 0xFFFFFFFFu}) cases.push_back(IntCase("u32", v, &B::WriteUInt, &B::ReadUInt));
    for (int64_t v :
         {std::numeric_limits<int64_t>::min(), int64_t(-1), int64_t(0), std::numeric_limits<int64_t>::max()})
        cases.push_back(IntCase("i64", v, &B::WriteLong2, &B::ReadLong2));
    for (uint64_t v : {uint64_t(0), uint64_t(0x0123456789ABCDEFull), std::numeric_limits<uint64_t>::max()})
        cases.push_back(IntCase("u64", v, &B::WriteULong2, &B::ReadULong2));
    for (float v : {1.0f, -0.0f, 0.1f, -2.5f, std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity()})
        cases.push_back(FloatCase(v));
    for (double v : {1.0, -0.0, 0.1, 3.141592653589793, std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::infinity()})
        cases.push_back(DoubleCase(v));
    // A length of 254 is the last to fit in one byte, 255 is the first to need the marker and
    // 16-bit form, and 65535 is the longest text accepted.
    for (size_t n : {0, 1, 254, 255, 256, 65534, 65535}) cases.push_back(TextCase(std::string(n, 'a')));
    cases.push_back(TextCase("\xE4\xBD\xA0\xE5\xA5\xBD, world"));  // non-ASCII UTF-8
    for (int32_t n : {0, 1, 254, 255, 256, 65534, 65535, 65536, std::numeric_limits<int32_t>::max()})
        cases.push_back(SizeCase(n));

    // A seeded spread of values of every integer width and both floats.
    std::mt19937_64 rng(20240607);
    // The fixed seed gives the same cases on each run, so a failure can be repeated.
    for (int i = 0; i < 40; ++i) {
        const uint64_t r = rng();
        cases.push_back(IntCase("i16", static_cast<int16_t>(r), &B::WriteShort, &B::ReadShort));
        cases.push_back(IntCase("u16", static_cast<uint16_t>(r >> 16), &B::WriteUShort, &B::ReadUShort));
        cases.push_back(IntCase("i32", static_cast<int32_t>(r), &B::WriteInt, &B::ReadInt));
        cases.push_back(IntCase("u32", static_cast<uint32_t>(r >> 32), &B::WriteUInt, &B::ReadUInt));
        cases.push_back(IntCase("i64", static_cast<int64_t>(r), &B::WriteLong2, &B::ReadLong2));
        // Unsigned multiplication wraps modulo 2^64, which gives this case a different bit spread
        // from the i64 case made of the same r.
        cases.push_back(IntCase("u64", r * 0x9E3779B97F4A7C15ull, &B::WriteULong2, &B::ReadULong2));
        // The mask clears the sign bit and the lowest exponent bit. The exponent can then never be
        // all ones, so the value is finite and no infinity or NaN reaches the text form. The
        // double mask below does the same at bit 52.
        cases.push_back(FloatCase(std::bit_cast<float>(static_cast<uint32_t>(r) & 0x7F7FFFFFu)));
        cases.push_back(DoubleCase(std::bit_cast<double>(r & 0x7FEFFFFFFFFFFFFFull)));
        // Values from 0 to 199999 fall on both sides of 65535, so the 3-byte and the 7-byte forms
        // both come up.
        cases.push_back(SizeCase(static_cast<int32_t>(r % 200000)));
    }
    return cases;
}

}  // namespace

TEST(ByteBufferEncoding, WritesAndReadsMatchPythonStruct) {
    const auto cases = AllCases();
    std::vector<std::string> commands;
    for (const auto& c : cases) commands.push_back(c.command);
    const auto expected = oracle::Run(commands);
    // The loop below indexes the answers by case number, so a missing line must stop the test
    // here.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        CByteBuffer w;
        cases[i].write(w);
        EXPECT_EQ(HexOf(w), expected[i]);
        // After nothing but writes, the position stands at the end of the content.
        EXPECT_EQ(w.GetSize(), w.GetLength());

        // Reading starts from the oracle's bytes, not ours: a mistake made alike in the writer and
        // the reader would cancel out in a plain round trip.
        const Bytes theirs = oracle::Unhex(expected[i]);
        CByteBuffer r = Over(theirs);
        EXPECT_TRUE(cases[i].readBack(r));
        EXPECT_EQ(r.GetSize(), static_cast<int32_t>(theirs.size())) << "a read must consume exactly its encoding";
    }
}

TEST(ByteBufferEncoding, DocumentedExamples) {
    struct Example {
        const char* label;
        std::function<void(CByteBuffer&)> write;
        const char* hex;
    };
    // The integers are stored low byte first (1 is 01000000), while float and double are stored
    // high byte first (1.0f is 3f800000). Size 65535 shows the nested markers: ff, then ffff, then
    // the value as ffff0000.
    const Example examples[] = {
        {"text abc", [](CByteBuffer& b) { b.WriteString("abc"); }, "03616263"},
        {"empty text", [](CByteBuffer& b) { b.WriteString(""); }, "00"},
        {"size 254", [](CByteBuffer& b) { b.WriteSize(254); }, "fe"},
        {"size 255", [](CByteBuffer& b) { b.WriteSize(255); }, "ffff00"},
        {"size 65534", [](CByteBuffer& b) { b.WriteSize(65534); }, "fffeff"},
        {"size 65535", [](CByteBuffer& b) { b.WriteSize(65535); }, "ffffffffff0000"},
        {"float 1.0", [](CByteBuffer& b) { b.WriteFloat(1.0f); }, "3f800000"},
        {"double 1.0", [](CByteBuffer& b) { b.WriteDouble(1.0); }, "3ff0000000000000"},
        {"int 1", [](CByteBuffer& b) { b.WriteInt(1); }, "01000000"},
        {"short -2", [](CByteBuffer& b) { b.WriteShort(-2); }, "feff"},
        {"byte keeps the low 8 bits",
         [](CByteBuffer& b) {
             // 0x1FF keeps ff, -1 is ff, and 0x180 keeps 80: the high bits are dropped without an
             // error.
             b.WriteByte(0x1FF);
             b.WriteSByte(-1);
             b.WriteSByte(0x180);
         },
         "ffff80"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.label);
        CByteBuffer b;
        e.write(b);
        EXPECT_EQ(HexOf(b), e.hex);
    }
    // The same boundary seen through texts: 254 characters get the single byte fe, 255 get ff
    // followed by ff00, and 78 is the first 'x'.
    CByteBuffer t254, t255;
    t254.WriteString(std::string(254, 'x'));
    t255.WriteString(std::string(255, 'x'));
    EXPECT_EQ(HexOf(t254).substr(0, 4), "fe78");
    EXPECT_EQ(HexOf(t255).substr(0, 8), "ffff0078");

    // ff and ffff announce the 32-bit form; 00 00 01 00 low byte first is 0x00010000, or 65536.
    CByteBuffer r = Over({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00});
    EXPECT_EQ(r.ReadSize(), 65536u);
}

TEST(ByteBufferReads, ShortFixedWidthReadFailsAndConsumesWhatItFound) {
    struct Reader {
        const char* name;
        size_t width;
        std::function<void(CByteBuffer&)> read;
    };
    const Reader readers[] = {
        {"ReadByte", 1, [](CByteBuffer& b) { b.ReadByte(); }},
        {"ReadSByte", 1, [](CByteBuffer& b) { b.ReadSByte(); }},
        {"ReadShort", 2, [](CByteBuffer& b) { b.ReadShort(); }},
        {"ReadUShort", 2, [](CByteBuffer& b) { b.ReadUShort(); }},
        {"ReadInt", 4, [](CByteBuffer& b) { b.ReadInt(); }},
        {"ReadUInt", 4, [](CByteBuffer& b) { b.ReadUInt(); }},
        {"ReadLong2", 8, [](CByteBuffer& b) { b.ReadLong2(); }},
        {"ReadULong2", 8, [](CByteBuffer& b) { b.ReadULong2(); }},
        {"ReadLong", 8, [](CByteBuffer& b) { b.ReadLong(); }},
        {"ReadULong", 8, [](CByteBuffer& b) { b.ReadULong(); }},
        {"ReadFloat", 4, [](CByteBuffer& b) { b.ReadFloat(); }},
        {"ReadDouble", 8, [](CByteBuffer& b) { b.ReadDouble(); }},
        {"ReadString length byte", 1, [](CByteBuffer& b) { b.ReadString(); }},
        {"ReadSize first byte", 1, [](CByteBuffer& b) { b.ReadSize(); }},
    };
    for (const auto& r : readers) {
        // Tries each length too short for the reader, from empty up to one byte less than it
        // needs. ReadInt over three bytes, for instance, must throw and leave the position at 3,
        // not back at 0.
        for (size_t have = 0; have < r.width; ++have) {
            SCOPED_TRACE(std::string(r.name) + " with " + std::to_string(have) + " bytes");
            CByteBuffer b = Over(Bytes(have, 0x11));
            EXPECT_THROW(r.read(b), CByteBuffer::EndOfData);
            EXPECT_EQ(b.GetSize(), static_cast<int32_t>(have));
        }
    }
    // The length fields behind an FF byte are fixed-width too.
    const std::pair<Bytes, int> truncatedFields[] = {
        {{0xFF, 0x05}, 2},                    // text: 16-bit length cut short
        {{0xFF, 0xFF}, 2},                    // size: 16-bit part cut short
        {{0xFF, 0xFF, 0xFF, 0x01, 0x00}, 5},  // size: 32-bit part cut short
    };
    CByteBuffer text = Over(truncatedFields[0].first);
    EXPECT_THROW(text.ReadString(), CByteBuffer::EndOfData);
    EXPECT_EQ(text.GetSize(), truncatedFields[0].second);
    // In row 1 the 16-bit part has one byte, so the read stops at 2. In row 2 the ffff is complete
    // and calls for 32 bits, but two bytes remain, so it stops at 5.
    for (int i = 1; i < 3; ++i) {
        CByteBuffer size = Over(truncatedFields[i].first);
        EXPECT_THROW(size.ReadSize(), CByteBuffer::EndOfData);
        EXPECT_EQ(size.GetSize(), truncatedFields[i].second);
    }

    CByteBuffer two = Over({0x02, 0x00, 0x00, 0x00});
    EXPECT_EQ(two.ReadInt(), 2);
    EXPECT_THROW(two.ReadInt(), CByteBuffer::EndOfData);
}

TEST(ByteBufferReads, ByteRunsReturnWhatIsLeft) {
    // The reader accepts the marker and 16-bit form for a length of 5, although the writer would
    // store that length in one byte.
    CByteBuffer hello = Over({0xFF, 0x05, 0x00, 0x68, 0x65, 0x6C, 0x6C, 0x6F});
    EXPECT_EQ(hello.ReadString(), "hello");

    // The length says 5 but two bytes follow. Unlike the fixed-width reads, a run cut short is no
    // error: what is there is returned and the position goes to the end.
    CByteBuffer cut = Over({0x05, 0x68, 0x69});
    EXPECT_EQ(cut.ReadString(), "hi");
    EXPECT_EQ(cut.GetSize(), 3);

    CByteBuffer bytes = Over({1, 2, 3});
    EXPECT_EQ(bytes.ReadBytes(2), (Bytes{1, 2}));
    EXPECT_EQ(bytes.ReadBytes(5), (Bytes{3}));
    EXPECT_EQ(bytes.ReadBytes(5), Bytes{});
    // A negative count is an error, not an empty run, and the position stays where it was.
    EXPECT_THROW(bytes.ReadBytes(-1), CByteBuffer::Error);
    EXPECT_EQ(bytes.GetSize(), 3);
}

TEST(ByteBufferReads, InvalidUtf8DecodesLikePython) {
    const char* samples[] = {
        "ff",            // never valid
        "80",            // lone continuation
        "c0af",          // overlong
        "c2",            // truncated 2-byte
        "e282",          // truncated 3-byte: one replacement
        "e282e282ac",    // truncated, then a valid euro sign
        "eda080",        // surrogate
        "e0808f",        // overlong 3-byte
        "f0808080",      // overlong 4-byte
        "f4908080",      // above U+10FFFF
        "f09f9880",      // valid emoji
        "f09f98",        // truncated emoji
        "61ff62fe63",    // mixed ASCII
        "e4bda0e5a5bd",  // valid Chinese
        "c3",            // truncated at the end of the run
    };
    std::vector<std::string> commands;
    for (const char* s : samples) commands.push_back(std::string("utf8 ") + s);
    const auto expected = oracle::Run(commands);
    ASSERT_EQ(expected.size(), std::size(samples));
    for (size_t i = 0; i < std::size(samples); ++i) {
        SCOPED_TRACE(samples[i]);
        Bytes raw = oracle::Unhex(samples[i]);
        // Puts a one-byte length in front of the sample; the samples are a few bytes long, far
        // below the 255 where the marker form begins.
        Bytes framed{static_cast<uint8_t>(raw.size())};
        framed.insert(framed.end(), raw.begin(), raw.end());
        CByteBuffer b = Over(framed);
        // Both sides are hex of the decoded text, so replacement characters show up as bytes in a
        // failure message.
        EXPECT_EQ(oracle::Hex(b.ReadString()), expected[i]);
    }
}

TEST(ByteBufferDecimalTexts, SignedAndUnsignedRangesAndRefusals) {
    struct Row {
        bool isSigned;
        std::optional<std::string_view> text;
        bool ok;
        // The eight bytes expected in the buffer, read as an unsigned number; -1 is therefore all
        // ones.
        uint64_t bits;
    };
    // Accepted texts may have white space around them, a sign and leading zeros, and an absent
    // text is written as 0. An empty or blank text is refused, as is white space inside the
    // number. The limits are tested on both sides: 9223372036854775807 passes and
    // 9223372036854775808 does not. For the unsigned form "-0" passes but "-1" does not.
    const Row rows[] = {
        {true, "-1", true, ~0ull},
        {true, " +42\t", true, 42},
        {true, "\r\n7\v\f", true, 7},
        {true, "9223372036854775807", true, 0x7FFFFFFFFFFFFFFFull},
        {true, "-9223372036854775808", true, 0x8000000000000000ull},
        {true, "0009", true, 9},
        {true, std::nullopt, true, 0},
        {true, "9223372036854775808", false, 0},
        {true, "-9223372036854775809", false, 0},
        {true, "99999999999999999999999", false, 0},
        {true, "", false, 0},
        {true, "   ", false, 0},
        {true, "+", false, 0},
        {true, "1 2", false, 0},
        {true, "0x10", false, 0},
        {true, "12a", false, 0},
        {true, "--1", false, 0},
        {false, "18446744073709551615", true, ~0ull},
        {false, "-0", true, 0},
        {false, std::nullopt, true, 0},
        {false, "18446744073709551616", false, 0},
        {false, "-1", false, 0},
        {false, "1e3", false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE((r.isSigned ? "WriteLong " : "WriteULong ") + std::string(r.text.value_or("<absent>")));
        CByteBuffer b;
        // A byte already in the buffer lets the refusal check tell "nothing was written" from "the
        // buffer was emptied": length and position must both still be 1.
        b.WriteByte(0xAA);
        auto write = [&] { r.isSigned ? b.WriteLong(r.text) : b.WriteULong(r.text); };
        if (!r.ok) {
            EXPECT_THROW(write(), CByteBuffer::Error);
            EXPECT_EQ(b.GetLength(), 1) << "a refused text writes nothing";
            EXPECT_EQ(b.GetSize(), 1);
            continue;
        }
        write();
        // Back to the start and past the marker byte, so that the next read covers the eight bytes
        // just written.
        b.Reset();
        b.ReadByte();
        EXPECT_EQ(b.ReadULong2(), r.bits);
    }

    // The same eight bytes give -1 or 2^64 - 1 depending on the reader, and Reset allows a second
    // pass over them.
    CByteBuffer ff = Over(Bytes(8, 0xFF));
    EXPECT_EQ(ff.ReadLong(), "-1");
    ff.Reset();
    EXPECT_EQ(ff.ReadULong(), "18446744073709551615");
}

TEST(ByteBufferPosition, OnePositionForReadsAndWrites) {
    CByteBuffer b;
    b.WriteInt(7);
    // The write left the position at 4, the end of the content, so there is nothing to read until
    // Reset moves it back. Reset keeps the content.
    EXPECT_THROW(b.ReadInt(), CByteBuffer::EndOfData);
    b.Reset();
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_EQ(b.ToBytes(), (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(b.ReadInt(), 7);

    CByteBuffer p;
    for (int i = 0; i < 10; ++i) p.WriteByte(0xEE);
    // Moves to offset 2 and writes 5 as 16 bits, 05 00, which leaves the position at 4. The next
    // byte overwrites offset 4, and the length stays 10 because nothing went past the end.
    p.writeNumPos(2, 5);
    EXPECT_EQ(p.GetSize(), 4);
    p.WriteByte(0x01);
    EXPECT_EQ(HexOf(p), "eeee050001eeeeeeeeee");
    EXPECT_EQ(p.GetLength(), 10);

    // Past the end the gap reads as zeros; before the start is refused.
    CByteBuffer gap;
    gap.WriteByte(9);
    // The content is one byte long, so offsets 1 and 2 are filled with zeros before -1 goes in as
    // ff ff at 3, making the length 5.
    gap.writeNumPos(3, -1);
    EXPECT_EQ(HexOf(gap), "090000ffff");
    EXPECT_THROW(gap.writeNumPos(-1, 0), CByteBuffer::Error);
    // The two bytes would end at 2147483648, one more than a 32-bit signed position can hold. The
    // refusal comes before any growth, so the length is still 5.
    EXPECT_THROW(gap.writeNumPos(std::numeric_limits<int32_t>::max() - 1, 0), CByteBuffer::Error);
    EXPECT_EQ(gap.GetLength(), 5);
}

TEST(ByteBufferLimits, TextsAndSizesOutsideTheirFieldsAreRefused) {
    CByteBuffer b;
    b.WriteByte(1);
    EXPECT_THROW(b.WriteString(std::string(65536, 'z')), CByteBuffer::Error);
    // An absent text is an error here, whereas the decimal writers store 0 for it.
    EXPECT_THROW(b.WriteString(std::nullopt), CByteBuffer::Error);
    EXPECT_THROW(b.WriteSize(-1), CByteBuffer::Error);
    EXPECT_EQ(b.GetLength(), 1);
    EXPECT_EQ(b.GetSize(), 1);
}

TEST(ByteBufferState, FixedContentClosedAndCleared) {
    const std::vector<std::pair<const char*, std::function<void(CByteBuffer&)>>> writes = {
        {"WriteByte", [](CByteBuffer& b) { b.WriteByte(1); }},
        {"WriteInt", [](CByteBuffer& b) { b.WriteInt(1); }},
        {"WriteLong", [](CByteBuffer& b) { b.WriteLong("1"); }},
        {"WriteDouble", [](CByteBuffer& b) { b.WriteDouble(1); }},
        {"WriteString", [](CByteBuffer& b) { b.WriteString("x"); }},
        {"WriteBytes", [](CByteBuffer& b) { b.WriteBytes(std::string_view("x")); }},
        {"WriteSize", [](CByteBuffer& b) { b.WriteSize(1); }},
        {"writeNumPos", [](CByteBuffer& b) { b.writeNumPos(0, 1); }},
        {"Assign",
         [](CByteBuffer& b) {
             // The temporary array lives until the end of the full expression, so the span stays
             // valid for the whole call.
             b.Assign(std::span<const uint8_t>(Bytes{7, 8}.data(), 2));
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        CByteBuffer fixed = Over({1, 2, 3});
        // A refused write must change neither the content nor the position, which is still at the
        // start.
        EXPECT_THROW(write(fixed), CByteBuffer::Error);
        EXPECT_EQ(fixed.ToBytes(), (Bytes{1, 2, 3}));
        EXPECT_EQ(fixed.GetSize(), 0);
    }
    // A null array does not make fixed content: the result is an empty buffer that accepts writes.
    CByteBuffer missing(nullptr, 0);
    missing.WriteInt(3);
    EXPECT_EQ(missing.GetLength(), 4);

    // After Close even calls that would move no data, such as ReadBytes(0) or Flush, must throw.
    const std::vector<std::pair<const char*, std::function<void(CByteBuffer&)>>> ops = {
        {"ReadByte", [](CByteBuffer& b) { b.ReadByte(); }},
        {"ReadBytes", [](CByteBuffer& b) { b.ReadBytes(0); }},
        {"WriteInt", [](CByteBuffer& b) { b.WriteInt(1); }},
        {"Reset", [](CByteBuffer& b) { b.Reset(); }},
        {"Clear", [](CByteBuffer& b) { b.Clear(); }},
        {"ToBytes", [](CByteBuffer& b) { b.ToBytes(); }},
        {"GetSize", [](CByteBuffer& b) { b.GetSize(); }},
        {"Flush", [](CByteBuffer& b) { b.Flush(); }},
        {"BufferToString", [](CByteBuffer& b) { b.BufferToString(); }},
        {"CopyBytes",
         [](CByteBuffer& b) {
             CByteBuffer d;
             b.CopyBytes(d, 1);
         }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        CByteBuffer closed;
        closed.WriteInt(5);
        closed.Close();
        EXPECT_THROW(op(closed), CByteBuffer::Error);
    }

    CByteBuffer reused;
    reused.WriteBytes(std::string(1000, 'q'));
    // The address and capacity are noted before Clear; writing the same 1000 bytes' worth again
    // must neither move nor grow the storage.
    const uint8_t* storage = reused.View().data();
    const size_t capacity = reused.GetCapacity();
    reused.Clear();
    EXPECT_EQ(reused.GetLength(), 0);
    EXPECT_EQ(reused.GetSize(), 0);
    reused.WriteBytes(std::string(1000, 'r'));
    EXPECT_EQ(reused.GetCapacity(), capacity);
    EXPECT_EQ(reused.View().data(), storage) << "a cleared buffer reuses its storage";
}

// Assign copies small bodies in place by overlapping pieces: every length
// around the piece sizes, over older and longer content, gives exactly the
// new bytes, with position and length at their end.
TEST(ByteBufferCopy, AssignReplacesTheContentAtEveryLength) {
    Bytes source(80);
    // The 80 source bytes all differ from one another, so a piece copied from the wrong offset
    // changes the result.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(0xA0 + i);
    CByteBuffer reused;
    for (size_t n = 0; n <= source.size(); ++n) {
        SCOPED_TRACE(n);
        reused.Clear();
        // The old content is 100 bytes, longer than each new body of 0 to 80, so a length that was
        // not cut back would show.
        reused.WriteBytes(std::string(100, '\xEE'));
        reused.Assign(std::span<const uint8_t>(source.data(), n));
        EXPECT_EQ(reused.ToBytes(), Bytes(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_EQ(reused.GetSize(), static_cast<int32_t>(n));
        EXPECT_EQ(reused.GetLength(), static_cast<int32_t>(n));
        CByteBuffer fresh;  // no storage yet: the growing path
        fresh.Assign(std::span<const uint8_t>(source.data(), n));
        EXPECT_EQ(fresh.ToBytes(), reused.ToBytes());
    }
    CByteBuffer closed;
    closed.Close();
    EXPECT_THROW(closed.Assign(std::span<const uint8_t>(source.data(), 4)), CByteBuffer::Error);
}

TEST(ByteBufferCopy, CopiesTheFirstBytesFromTheStart) {
    CByteBuffer src;
    src.WriteBytes(std::string_view("abcdef"));
    src.Reset();
    src.ReadByte();
    CByteBuffer dst;
    dst.WriteBytes(std::string_view("XYZ"));
    // Overwrites "YZ" with two 'B' characters (0x42), giving "XBB" with the position at the end,
    // where the copy will land.
    dst.writeNumPos(1, 0x4242);  // position 3, at the end
    // One byte of the source has been read, yet the copy takes "abcd" from its start, not "bcde"
    // from its position. Afterwards the source position is the number of bytes copied.
    src.CopyBytes(dst, 4);
    EXPECT_EQ(src.GetSize(), 4);
    EXPECT_EQ(oracle::Hex(dst.ToBytes()), oracle::Hex(std::string_view("XBBabcd")));

    CByteBuffer all;
    // A count beyond the content is cut to the 6 bytes there are, while a negative one is refused.
    src.CopyBytes(all, 100);
    EXPECT_EQ(all.GetLength(), 6);
    EXPECT_EQ(src.GetSize(), 6);
    EXPECT_THROW(src.CopyBytes(all, -1), CByteBuffer::Error);

    CByteBuffer self;
    self.WriteBytes(std::string_view("ab"));
    // Source and target are the same buffer here, so the bytes being copied must survive the
    // growth that the write may cause.
    self.CopyBytes(self, 2);
    EXPECT_EQ(oracle::Hex(self.ToBytes()), oracle::Hex(std::string_view("abab")));
}

TEST(ByteBufferLog, BufferToStringLogsUpperCaseHexAsOneWarning) {
    nettest::NetLogCapture log;
    CByteBuffer b = Over({0x01, 0xAB});
    // Moves the position to 1 to show that the dump still covers the whole content from the first
    // byte.
    b.ReadByte();
    b.BufferToString();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, nettest::NetLogCapture::Level::Warning);
    EXPECT_EQ(lines[0].text, "01,AB,");
}

TEST(ByteBufferLog, WithoutASinkLinesReachTheClientLog) {
    std::vector<std::pair<engine::LogType, std::string>> got;
    engine::Log::SetLogHandler(
        [&](engine::LogType type, const std::string& message, const std::string&) { got.emplace_back(type, message); });
    CByteBuffer b = Over({0x01, 0xAB});
    b.BufferToString();
    // The handler refers to the local vector, so it is removed before the checks; an ASSERT that
    // fails returns from the test at once.
    engine::Log::SetLogHandler(nullptr);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, engine::LogType::Warning);
    // The message carries other text before the level, so the test searches for the tail.
    EXPECT_NE(got[0].second.find(" -> Warning: 01,AB,"), std::string::npos) << got[0].second;
}

// The same reads the fuzz target drives, over seeded random content: only
// buffer errors may escape, and the position never passes the content.
TEST(ByteBufferRandom, SeededReadsOverArbitraryBytes) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        Bytes content(rng() % 40);
        // About a quarter of the bytes are forced to FF, the marker that opens the longer length
        // and size forms, which evenly spread bytes would seldom reach.
        for (auto& c : content) c = static_cast<uint8_t>(rng() % 4 == 0 ? 0xFF : rng());
        CByteBuffer b = Over(content);
        for (int step = 0; step < 12; ++step) {
            const int before = b.GetSize();
            try {
                switch (rng() % 8) {
                    case 0:
                        b.ReadByte();
                        break;
                    case 1:
                        b.ReadShort();
                        break;
                    case 2:
                        b.ReadInt();
                        break;
                    case 3:
                        b.ReadLong();
                        break;
                    case 4:
                        b.ReadDouble();
                        break;
                    case 5:
                        b.ReadString();
                        break;
                    case 6:
                        b.ReadSize();
                        break;
                    case 7:
                        // The count runs from 0 to 9 and is not negative, so an error from these
                        // reads means that the data ran out.
                        b.ReadBytes(static_cast<int32_t>(rng() % 10));
                        break;
                }
            } catch (const CByteBuffer::Error&) {
                // A read that fails has used up what was left, so the position must be exactly at
                // the end.
                EXPECT_EQ(b.GetSize(), static_cast<int32_t>(content.size()));
            }
            // The position may stay put, as after ReadBytes(0) or once the end is reached, but it
            // must not go back. ASSERT ends the test at the first breach, since later steps would
            // start from a wrong position.
            ASSERT_GE(b.GetSize(), before);
            ASSERT_LE(b.GetSize(), static_cast<int32_t>(content.size()));
        }
    }
}
