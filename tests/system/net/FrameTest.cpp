/*
 * Checks the framing of network messages: encoding headers, building outgoing frames from a body
 * and a serial counter, and cutting an incoming byte stream back into frames. Expected bytes come
 * from three sources: the oracle helper's replies, hex strings written out in the tests, and a
 * small reference cutter. The cutting tests build a stream, split it at fixed or random places,
 * feed the pieces in order and compare the frames handed out with the expected ones. A cutter
 * keeps state between calls, so the pieces of one stream must all go to the same object. The
 * buffer pool is a shared instance that the fixture clears around each test, and the pool counts
 * checked here depend on that.
 */
#include "system/net/CByteBufferPool.h"
#include "system/net/CFrameCutter.h"
#include "system/net/CMsgFrame.h"

#include "NetLogCapture.h"
#include "ByteBufferOracle.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using CNet::CFrameCutter;
using CNet::CMsgFrame;
using nettest::NetLogCapture;
constexpr auto kError = NetLogCapture::Level::Error;

namespace {

using Bytes = std::vector<uint8_t>;

// One received frame as plain values. The defaulted comparison lets whole vectors of frames be
// checked with one assertion, covering count, order and content together.
struct Frame {
    uint32_t serial = 0;
    uint32_t msgId = 0;
    Bytes body;
    bool operator==(const Frame&) const = default;
};

// Builds a complete incoming frame: a 12-byte header whose length field is taken from the body
// itself, then the body. A two-byte body gives 14 bytes.
Bytes RecvFrame(uint32_t serial, uint32_t msgId, const Bytes& body) {
    Bytes out(CMsgFrame::PACKET_HEADER_SIZE);
    CMsgFrame::EncodeRecvHeader(out.data(), {serial, msgId, static_cast<uint32_t>(body.size())});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Gives a header that announces any length with no body behind it, so a length near 4 GiB can be
// tested without allocating that much.
Bytes RecvHeaderOnly(uint32_t serial, uint32_t msgId, uint32_t length) {
    Bytes out(CMsgFrame::PACKET_HEADER_SIZE);
    CMsgFrame::EncodeRecvHeader(out.data(), {serial, msgId, length});
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Collects what a cutter hands out.
struct Collector {
    CFrameCutter cutter;
    std::vector<Frame> frames;
    // The cap is the largest body length accepted. Tests lower it to reach the limit with small
    // streams.
    explicit Collector(uint32_t cap = CMsgFrame::MAX_RECV_BODY) : cutter(cap) {}
    CFrameCutter::Status Feed(std::span<const uint8_t> piece) {
        return cutter.Feed(piece, [&](const CMsgFrame::RecvHeader& h, std::span<const uint8_t> body) {
            EXPECT_EQ(h.length, body.size());
            // The body arrives as a view, so its bytes are copied to stay comparable after the
            // call returns.
            frames.push_back({h.serial, h.msgId, Bytes(body.begin(), body.end())});
        });
    }
};

// Straightforward cutter written from the wire layout, for comparison:
// append, then take whole frames off the front.
struct ReferenceCutter {
    uint32_t cap;
    Bytes cache;
    // Once set, later input is ignored, matching the cutter under test, which stays failed until
    // it is reset.
    bool failed = false;
    std::vector<Frame> frames;
    void Feed(std::span<const uint8_t> piece) {
        if (failed) return;
        cache.insert(cache.end(), piece.begin(), piece.end());
        // The header size is written as a literal, so the reference doesn't lean on the constants
        // of the class it is compared with. The loop runs again after each frame because one piece
        // may complete several.
        while (cache.size() >= 12) {
            // The top byte is widened before the shift. As a plain int, a byte of 0x80 or more
            // would reach the sign bit and turn into a huge 64-bit length.
            const uint64_t len = cache[8] | (cache[9] << 8) | (cache[10] << 16) | (uint64_t(cache[11]) << 24);
            // The length is judged as soon as the header is complete, before waiting for any body,
            // so an oversized frame is refused without collecting its bytes.
            if (len > cap) {
                failed = true;
                cache.clear();
                return;
            }
            // With a 64-bit length the sum can't wrap. In 32 bits, 0xFFFFFFFF plus 12 would come
            // to 11 and the frame would look complete.
            if (cache.size() < 12 + len) return;
            Frame f;
            f.serial = cache[0] | (cache[1] << 8) | (cache[2] << 16) | (uint32_t(cache[3]) << 24);
            f.msgId = cache[4] | (cache[5] << 8) | (cache[6] << 16) | (uint32_t(cache[7]) << 24);
            f.body.assign(cache.begin() + 12, cache.begin() + 12 + static_cast<long>(len));
            frames.push_back(std::move(f));
            // Dropping the header and body together puts the next header at index 0, which the
            // fixed offsets above rely on.
            cache.erase(cache.begin(), cache.begin() + 12 + static_cast<long>(len));
        }
    }
};

// Splits the stream into consecutive views of 0 to maxPiece bytes. The views point into the
// stream, which must outlive them, and maxPiece must be at least 1 or the position would never
// advance.
std::vector<std::span<const uint8_t>> RandomPieces(const Bytes& stream, std::mt19937& rng, size_t maxPiece) {
    std::vector<std::span<const uint8_t>> pieces;
    size_t at = 0;
    while (at < stream.size()) {
        const size_t n = std::min(stream.size() - at, static_cast<size_t>(rng() % (maxPiece + 1)));
        pieces.emplace_back(stream.data() + at, n);  // empty pieces included on purpose
        at += n;
    }
    return pieces;
}

class FrameTest : public ::testing::Test {
protected:
    // A fresh pool makes the counts predictable: 99 buffers after one frame is taken, 98 packages
    // while two are held.
    void SetUp() override { CByteBufferPool::ClearInstance(); }
    void TearDown() override { CByteBufferPool::ClearInstance(); }
};

}  // namespace

TEST_F(FrameTest, HeadersMatchPythonStruct) {
    struct H {
        uint32_t serial, id, length;
    };
    // The fixed rows cover zero, the largest 32-bit values and the largest 16-bit length. The
    // random rows mostly have lengths too wide for the send header.
    std::vector<H> headers = {{5, 10099, 0}, {0, 0, 0}, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF}, {1, 1000, 2}};
    std::mt19937 rng(3);
    for (int i = 0; i < 30; ++i)
        headers.push_back({static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng()), static_cast<uint32_t>(rng())});
    std::vector<std::string> commands;
    for (const auto& h : headers) {
        // The send header holds a 16-bit length, so the oracle is given the low 16 bits, the same
        // value the cast below produces. Each header adds a send and then a recv command, so
        // header i has its replies at 2i and 2i+1.
        commands.push_back("enc send " + std::to_string(h.serial) + " " + std::to_string(h.id) + " " +
                           std::to_string(h.length & 0xFFFF));
        commands.push_back("enc recv " + std::to_string(h.serial) + " " + std::to_string(h.id) + " " +
                           std::to_string(h.length));
    }
    const auto expected = oracle::Run(commands);
    ASSERT_EQ(expected.size(), commands.size());
    for (size_t i = 0; i < headers.size(); ++i) {
        const auto& h = headers[i];
        uint8_t send[CMsgFrame::SEND_HEADER_SIZE], recv[CMsgFrame::PACKET_HEADER_SIZE];
        CMsgFrame::EncodeSendHeader(send, {h.serial, h.id, static_cast<uint16_t>(h.length)});
        CMsgFrame::EncodeRecvHeader(recv, {h.serial, h.id, h.length});
        EXPECT_EQ(oracle::Hex(send), expected[2 * i]);
        EXPECT_EQ(oracle::Hex(recv), expected[2 * i + 1]);
        // Decoding starts from the oracle's bytes, not from those encoded above, so matching
        // mistakes in encoder and decoder can't cancel out.
        const auto theirs = oracle::Unhex(expected[2 * i + 1]);
        const auto back = CMsgFrame::DecodeRecvHeader(theirs.data());
        EXPECT_EQ(back.serial, h.serial);
        EXPECT_EQ(back.msgId, h.id);
        EXPECT_EQ(back.length, h.length);
        const auto sendBack = CMsgFrame::DecodeSendHeader(oracle::Unhex(expected[2 * i]).data());
        EXPECT_EQ(sendBack.length, h.length & 0xFFFF);
    }
    // Fields are little-endian: serial 5 is 05000000, id 10099 is 0x2773 and so 73270000, and the
    // empty length is 0000. That makes 10 bytes, or 20 hex digits.
    EXPECT_EQ(expected[0], "05000000732700000000");  // the sixth frame, a heartbeat
    // The header sizes are what Python's struct packs for the two layouts.
    EXPECT_EQ(expected[0].size(), 2u * CMsgFrame::SEND_HEADER_SIZE);
    EXPECT_EQ(expected[1].size(), 2u * CMsgFrame::PACKET_HEADER_SIZE);
}

TEST_F(FrameTest, SendFrameCarriesTheWholeBodyAndTakesOneSerial) {
    std::atomic<uint32_t> serial{5};
    CByteBuffer heartbeat;
    auto hb = CMsgFrame::BuildSendFrame(serial, CMsgFrame::HEARTBEAT_ID, heartbeat);
    ASSERT_TRUE(hb);
    EXPECT_EQ(oracle::Hex(hb->ToBytes()), "05000000732700000000");
    EXPECT_EQ(serial.load(), 6u);
    EXPECT_EQ(CByteBufferPool::getInstance()->BufferCount(), 99u) << "the frame comes from the pool";

    // A body whose length was back-patched ends with its position inside it;
    // the frame still carries every byte.
    CByteBuffer body;
    body.WriteShort(0);
    body.WriteInt(0x01020304);
    body.WriteString("abc");
    // The body is 2 + 4 + 1 + 3 = 10 bytes, the string having a one-byte length prefix. Patching
    // the first short leaves the position at 2, so a frame built up to the position would lose the
    // last eight bytes.
    body.writeNumPos(0, static_cast<int16_t>(body.GetLength()));
    ASSERT_EQ(body.GetSize(), 2);
    auto frame = CMsgFrame::BuildSendFrame(serial, 1000, body);
    ASSERT_TRUE(frame);
    EXPECT_EQ(oracle::Hex(frame->ToBytes()),
              "06000000e80300000a00"
              "0a00"
              "04030201"
              "03616263");
    EXPECT_EQ(body.GetSize(), 10) << "the body's position ends after its last byte";

    // A serial counter wraps.
    std::atomic<uint32_t> last{0xFFFFFFFF};
    CByteBuffer empty;
    CMsgFrame::BuildSendFrame(last, 1, empty);
    EXPECT_EQ(last.load(), 0u);
}

TEST_F(FrameTest, SendBodySizeLimits) {
    struct Row {
        int length;
        bool framed;
        bool logged30k;
    };
    // Values on both sides of two limits. The size warning starts at exactly 30 * 1024 = 30720 but
    // the frame is still built; 65535 is the most a 16-bit length can hold, so 65536 is refused,
    // with a different message and no size warning.
    const Row rows[] = {{30719, true, false}, {30720, true, true}, {65535, true, true}, {65536, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.length);
        NetLogCapture log;
        std::atomic<uint32_t> serial{0};
        CByteBuffer body;
        body.WriteBytes(std::string(static_cast<size_t>(r.length), 'b'));
        auto frame = CMsgFrame::BuildSendFrame(serial, 7, body);
        EXPECT_EQ(frame != nullptr, r.framed);
        EXPECT_EQ(serial.load(), r.framed ? 1u : 0u) << "a refused body takes no serial";
        EXPECT_EQ(log.CountContaining(kError, "发协议：7 数据包大于30K:" + std::to_string(r.length)),
                  r.logged30k ? 1u : 0u);
        if (frame) {
            EXPECT_EQ(frame->GetLength(), 10 + r.length);
            EXPECT_EQ(CMsgFrame::DecodeSendHeader(frame->View().data()).length, r.length);
        } else {
            EXPECT_EQ(log.CountContaining(kError, "发协议：7 数据包超过65535字节"), 1u);
            // The two entry points report the same refusal differently: building a frame returns
            // null, while writing one into a buffer throws.
            EXPECT_THROW(CMsgFrame::WriteSendFrame(body, 0, 7, body), CByteBuffer::Error);
        }
    }
}

TEST_F(FrameTest, CutterHandlesSplitsSeveralFramesAndEmptyBodies) {
    const Bytes a = RecvFrame(1, 1000, {0xAA, 0xBB});
    EXPECT_EQ(oracle::Hex(a), "01000000e803000002000000aabb");

    {  // header in one read, body in a later one
        Collector c;
        c.Feed(std::span(a).first(12));
        EXPECT_TRUE(c.frames.empty());
        c.Feed(std::span(a).subspan(12));
        ASSERT_EQ(c.frames.size(), 1u);
        EXPECT_EQ(c.frames[0], (Frame{1, 1000, {0xAA, 0xBB}}));
        EXPECT_EQ(c.cutter.Buffered(), 0u);
    }
    {  // two and a half frames, then the rest
        const Bytes b = RecvFrame(2, 1001, Bytes(40, 0x22));
        const Bytes third = RecvFrame(3, 1002, {7, 8, 9});
        const Bytes stream = Concat({a, b, third});
        // The first two frames take 14 and 52 bytes, so the cut falls at 71, five bytes into the
        // third header. Those five must be kept and joined with the remaining ten.
        const size_t cut = a.size() + b.size() + 5;
        Collector c;
        c.Feed(std::span(stream).first(cut));
        EXPECT_EQ(c.frames.size(), 2u);
        EXPECT_EQ(c.cutter.Buffered(), 5u);
        c.Feed(std::span(stream).subspan(cut));
        ASSERT_EQ(c.frames.size(), 3u);
        EXPECT_EQ(c.frames[2], (Frame{3, 1002, {7, 8, 9}}));
    }
    {  // an empty body is complete with its header, nothing after it
        Collector c;
        // There is no body byte to wait for, so the frame must come out on the read that completes
        // the header. Otherwise it would be held until unrelated data arrived.
        const Bytes empty = RecvFrame(4, 10099, {});
        c.Feed(empty);
        ASSERT_EQ(c.frames.size(), 1u);
        EXPECT_TRUE(c.frames[0].body.empty());
        // ... also when its header straddles reads
        c.Feed(std::span(empty).first(7));
        c.Feed(std::span(empty).subspan(7));
        EXPECT_EQ(c.frames.size(), 2u);
    }
}

TEST_F(FrameTest, CutterMatchesPythonFramesInAnyPieces) {
    const auto lines = oracle::Run({"frames 11 300 700"});
    // The first line is the whole stream in hex, and the other 300 describe one frame each.
    ASSERT_EQ(lines.size(), 301u);
    const Bytes stream = oracle::Unhex(lines[0]);
    std::vector<Frame> expected;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        Frame f;
        std::string body;
        in >> f.serial >> f.msgId >> body;
        // An empty body is written as a dash, since extraction with >> needs a non-empty word.
        if (body != "-") f.body = oracle::Unhex(body);
        expected.push_back(std::move(f));
    }
    std::mt19937 rng(5);
    // The limits range from single bytes, where headers and bodies are split everywhere, to pieces
    // that may hold many frames. The result must not depend on the split.
    for (size_t maxPiece : {size_t(1), size_t(13), size_t(700), size_t(5000), stream.size()}) {
        SCOPED_TRACE(maxPiece);
        Collector c;
        for (auto piece : RandomPieces(stream, rng, maxPiece)) ASSERT_EQ(c.Feed(piece), CFrameCutter::Status::Ok);
        EXPECT_EQ(c.frames, expected);
        EXPECT_EQ(c.cutter.Buffered(), 0u);
    }
}

TEST_F(FrameTest, BodyLengthAboveTheCapIsRefused) {
    {  // the real cap: exactly 16 MiB passes, one more byte is refused
        NetLogCapture log;
        Collector c;
        const Bytes head = RecvHeaderOnly(1, 5, CMsgFrame::MAX_RECV_BODY);
        c.Feed(head);
        const Bytes chunk(64 * 1024, 0x5A);
        // 16 MiB is 256 chunks of 64 KiB, so the last chunk ends exactly at the end of the body.
        // The size warning is still expected once, not once per chunk.
        for (uint32_t sent = 0; sent < CMsgFrame::MAX_RECV_BODY; sent += static_cast<uint32_t>(chunk.size()))
            c.Feed(chunk);
        ASSERT_EQ(c.frames.size(), 1u);
        EXPECT_EQ(c.frames[0].body.size(), CMsgFrame::MAX_RECV_BODY);
        EXPECT_EQ(log.CountContaining(kError, "收协议：5 数据包大于30K:16777216"), 1u);

        // Only the header is fed, so the refusal comes from the announced length alone, and
        // nothing stays buffered.
        EXPECT_EQ(c.Feed(RecvHeaderOnly(2, 6, CMsgFrame::MAX_RECV_BODY + 1)), CFrameCutter::Status::TooLarge);
        EXPECT_EQ(log.CountContaining(kError, "收协议：6 数据包超过16777216字节，断开连接:16777217"), 1u);
        EXPECT_TRUE(c.cutter.Failed());
        EXPECT_EQ(c.cutter.Buffered(), 0u);
    }
    struct Row {
        const char* label;
        uint32_t length;
        // Counted from the start of the bad header, with 0 meaning no split. A split at 9 leaves
        // one of the four length bytes in the first piece; a split at 3 falls inside the serial.
        size_t split;  // where the piece boundary falls
    };
    const Row rows[] = {
        {"largest length, one piece", 0xFFFFFFFF, 0},
        {"largest length, header split", 0xFFFFFFFF, 9},
        {"just above a small cap, header split", 101, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        NetLogCapture log;
        Collector c(r.length == 101 ? 100 : CMsgFrame::MAX_RECV_BODY);
        const Bytes good = RecvFrame(1, 1, {1});
        // Twelve zero bytes read as a valid empty frame, so a cutter that carried on past the bad
        // header would deliver an extra one and break the frame count below.
        const Bytes stream = Concat({good, RecvHeaderOnly(2, 2, r.length), Bytes(20, 0)});
        const size_t cut = good.size() + r.split;
        CFrameCutter::Status s = c.Feed(std::span(stream).first(r.split ? cut : stream.size()));
        if (r.split) s = c.Feed(std::span(stream).subspan(cut));
        EXPECT_EQ(s, CFrameCutter::Status::TooLarge);
        EXPECT_EQ(c.frames.size(), 1u) << "frames before the bad header are still delivered";
        EXPECT_EQ(c.Feed(good), CFrameCutter::Status::TooLarge) << "the cutter stays failed";
        EXPECT_EQ(c.frames.size(), 1u);
        // Feeding a cutter that has already failed returns the status again but doesn't log again.
        EXPECT_EQ(log.CountContaining(kError, "数据包超过"), 1u);
        // Resetting clears the failure, and the next frame is read from a clean boundary with
        // nothing left of the refused data.
        c.cutter.Reset();
        EXPECT_EQ(c.Feed(good), CFrameCutter::Status::Ok);
        EXPECT_EQ(c.frames.size(), 2u);
    }
    Collector small(100);
    small.Feed(RecvFrame(1, 1, Bytes(100, 3)));
    EXPECT_EQ(small.frames.size(), 1u) << "a body of exactly the cap passes";
}

TEST_F(FrameTest, IncomingLargeBodyIsLoggedAndDelivered) {
    for (uint32_t length : {30719u, 30720u}) {
        NetLogCapture log;
        Collector c;
        c.Feed(RecvFrame(3, 42, Bytes(length, 1)));
        EXPECT_EQ(c.frames.size(), 1u);
        EXPECT_EQ(log.CountContaining(kError, "收协议：42 数据包大于30K:" + std::to_string(length)),
                  length >= 30720 ? 1u : 0u);
    }
}

TEST_F(FrameTest, ThrowingReceiverLosesOnlyItsOwnFrame) {
    const Bytes stream =
        Concat({RecvFrame(1, 1, {1}), RecvFrame(2, 2, {2}), RecvFrame(3, 3, {3}), RecvFrame(4, 4, {4})});
    // Each frame is 13 bytes, so a split at 20 leaves the first seven bytes of frame 2 in one
    // piece and the rest in the next. The exception then comes while a frame joined from two
    // pieces is handed out.
    for (size_t split : {size_t(0), size_t(20)}) {  // whole, and frame 2 straddling two pieces
        SCOPED_TRACE(split);
        CFrameCutter cutter;
        std::vector<uint32_t> got;
        auto onFrame = [&](const CMsgFrame::RecvHeader& h, std::span<const uint8_t>) {
            if (h.serial == 2) throw CByteBuffer::Error("no package");
            got.push_back(h.serial);
        };
        if (split) {
            EXPECT_EQ(cutter.Feed(std::span(stream).first(split), onFrame), CFrameCutter::Status::Ok);
            EXPECT_THROW(cutter.Feed(std::span(stream).subspan(split), onFrame), CByteBuffer::Error);
        } else {
            EXPECT_THROW(cutter.Feed(stream, onFrame), CByteBuffer::Error);
        }
        // The exception ends the call at frame 2, and frames 3 and 4 have not been delivered yet.
        EXPECT_EQ(got, (std::vector<uint32_t>{1}));
        const Bytes next = RecvFrame(5, 5, {5});
        cutter.Feed(next, onFrame);
        // The next call first hands out the frames left behind by the exception, then its own.
        // Frame 2 counts as consumed and isn't offered again, so a receiver that throws can't
        // block the stream.
        EXPECT_EQ(got, (std::vector<uint32_t>{1, 3, 4, 5}));
        EXPECT_EQ(cutter.Buffered(), 0u);
    }
}

TEST_F(FrameTest, PackagesCarryTheHeaderFields) {
    CFrameCutter cutter;
    std::vector<std::shared_ptr<CDataPackage>> got;
    const Bytes stream = Concat({RecvFrame(7, 2001, {0x10, 0x20}), RecvFrame(8, 2002, {})});
    cutter.FeedPackages(stream, [&](std::shared_ptr<CDataPackage> p) { got.push_back(std::move(p)); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->serialno, 7u);
    EXPECT_EQ(got[0]->servantname, 2001u);
    EXPECT_EQ(got[0]->size, 2u);
    EXPECT_EQ(got[0]->ToBytes(), (Bytes{0x10, 0x20}));
    EXPECT_EQ(got[0]->magic, CDataPackage::MAGIC);
    EXPECT_EQ(got[1]->size, 0u);
    EXPECT_EQ(got[1]->GetLength(), 0);
    // Both packages are still held by the vector, which is why two are missing from the pool.
    EXPECT_EQ(CByteBufferPool::getInstance()->PackageCount(), 98u);
}

TEST_F(FrameTest, ConnectionStateBodies) {
    CByteBuffer ing;
    CMsgFrame::WriteStateBody(ing, CNet::CONNECT_STATE::CON_TIMEOUT);
    EXPECT_EQ(oracle::Hex(ing.ToBytes()), "0200");
    CByteBuffer lose;
    CMsgFrame::WriteStateBody(lose, CNet::CONNECT_STATE::LOSE_DIS, "127.0.0.1", 8001);
    // The state is a two-byte value, the address has a one-byte length prefix of 9, and port 8001
    // is 0x1F41 in four little-endian bytes. The timeout body above has the state alone.
    EXPECT_EQ(oracle::Hex(lose.ToBytes()),
              "0100"
              "09" +
                  oracle::Hex(std::string_view("127.0.0.1")) + "411f0000");
    EXPECT_EQ(static_cast<int>(CNet::CONNECT_TYPE::ING), 100);
    EXPECT_EQ(static_cast<int>(CNet::CONNECT_TYPE::MSG), 101);
    EXPECT_EQ(static_cast<int>(CNet::CONNECT_TYPE::LOSE), 102);
}

// What the fuzz target does, seeded, in the regular suite: random streams of
// good frames, garbage and oversized headers in random pieces, against the
// reference cutter.
TEST_F(FrameTest, SeededRandomStreamsAgreeWithTheReference) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        // Small caps keep valid and oversized lengths close together: bodies run from 0 to the
        // cap, bad headers from one above it to 1000 above it.
        const uint32_t cap = 1 + rng() % 300;
        Bytes stream;
        const int frames = static_cast<int>(rng() % 12);
        for (int i = 0; i < frames; ++i) {
            if (rng() % 25 == 0) {
                const Bytes junk = RecvHeaderOnly(rng(), rng(), cap + 1 + rng() % 1000);
                stream.insert(stream.end(), junk.begin(), junk.end());
                continue;
            }
            Bytes body(rng() % (cap + 1));
            for (auto& b : body) b = static_cast<uint8_t>(rng());
            const Bytes f = RecvFrame(rng(), rng(), body);
            stream.insert(stream.end(), f.begin(), f.end());
        }
        // Up to 19 stray bytes follow. Fewer than 12 stay as an unfinished header, while more may
        // form a header with an arbitrary length.
        for (int i = static_cast<int>(rng() % 20); i > 0; --i) stream.push_back(static_cast<uint8_t>(rng()));

        ReferenceCutter ref{cap};
        Collector c(cap);
        bool failed = false;
        for (auto piece : RandomPieces(stream, rng, 1 + rng() % 64)) {
            ref.Feed(piece);
            // Overwriting the flag for each piece is enough because failure persists: after a
            // refusal, later pieces report it too.
            failed = c.Feed(piece) == CFrameCutter::Status::TooLarge;
        }
        ASSERT_EQ(c.frames, ref.frames) << "round " << round;
        ASSERT_EQ(failed, ref.failed) << "round " << round;
        if (!failed) {
            ASSERT_EQ(c.cutter.Buffered(), ref.cache.size()) << "round " << round;
        }
    }
}

// A receiver with a budget stops the cut part-way through a piece: the rest
// waits uncut, the next call (with or without new bytes) goes on from there,
// and the frames come out exactly as the reference cuts them, in order, none
// twice. Random stops, random pieces, frames straddling pieces.
TEST_F(FrameTest, StoppingReceiverTakesAPieceInParts) {
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        Bytes stream;
        const int frames = 1 + static_cast<int>(rng() % 30);
        for (int i = 0; i < frames; ++i) {
            Bytes body(rng() % 40);
            for (auto& b : body) b = static_cast<uint8_t>(rng());
            // Serials count up from 0, so a lost, repeated or reordered frame shows up in the
            // comparison.
            const Bytes f = RecvFrame(static_cast<uint32_t>(i), rng(), body);
            stream.insert(stream.end(), f.begin(), f.end());
        }
        ReferenceCutter ref{CMsgFrame::MAX_RECV_BODY};
        ref.Feed(stream);

        CFrameCutter cutter;
        std::vector<Frame> got;
        // On average one frame in this many asks for a stop. With 1 the remainder is always 0, so
        // each frame stops the cut.
        const unsigned stopOneIn = 1 + rng() % 4;
        auto onFrame = [&](const CMsgFrame::RecvHeader& h, std::span<const uint8_t> body) {
            got.push_back({h.serial, h.msgId, Bytes(body.begin(), body.end())});
            // Returning false stops the cut after this frame. The frame has already been recorded
            // and must not be delivered again on the next call.
            return rng() % stopOneIn != 0;
        };
        size_t stops = 0;
        for (auto piece : RandomPieces(stream, rng, 1 + rng() % 200)) {
            auto st = cutter.Feed(piece, onFrame);
            // Drain what a stop kept, sometimes only when the next piece comes.
            while (st == CFrameCutter::Status::Stopped && rng() % 2) {
                ++stops;
                // An empty piece adds no bytes and only resumes cutting what the stop held back.
                st = cutter.Feed({}, onFrame);
            }
            ASSERT_NE(st, CFrameCutter::Status::TooLarge);
        }
        while (cutter.Feed({}, onFrame) == CFrameCutter::Status::Stopped) ++stops;
        ASSERT_EQ(got, ref.frames) << "round " << round;
        EXPECT_EQ(cutter.Uncut(), 0u);
        EXPECT_EQ(cutter.Buffered(), 0u);
        if (stopOneIn == 1) {
            EXPECT_GT(stops, 0u);
        }
    }
    {  // the rest after a stop is exactly the bytes after the stopping frame
        const Bytes a = RecvFrame(1, 1, {1, 2}), b = RecvFrame(2, 2, {3});
        const Bytes stream = Concat({a, b, Bytes(b.begin(), b.begin() + 5)});
        CFrameCutter cutter;
        int seen = 0;
        // False for the first frame and true from then on, so exactly one stop happens.
        auto stopFirst = [&](const CMsgFrame::RecvHeader&, std::span<const uint8_t>) { return ++seen > 1; };
        EXPECT_EQ(cutter.Feed(stream, stopFirst), CFrameCutter::Status::Stopped);
        EXPECT_EQ(seen, 1);
        // The 13 bytes of the second frame and the five of the unfinished one are held, 18 in all.
        EXPECT_EQ(cutter.Uncut(), b.size() + 5);
        EXPECT_EQ(cutter.Feed({}, stopFirst), CFrameCutter::Status::Ok);
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(cutter.Uncut(), 0u);
        // Bytes held back by a stop and bytes of a frame still arriving are counted apart: once
        // cutting has resumed, the five tail bytes are buffered and no longer uncut.
        EXPECT_EQ(cutter.Buffered(), 5u) << "the unfinished tail waits as usual";
    }
}
