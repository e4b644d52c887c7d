// CNet::CSocket driven directly from the test thread against the Python
// game-server peer: connect states, exact frames on the wire, frame cutting
// over split reads, closes and resets.

#include "ConnectionFixture.h"

#include "support/HttpPeer.h"
#include "system/net/CByteBufferPool.h"
#include "system/net/CMsgFrame.h"
#include "system/net/CNet/CNetUtil.h"
#include "system/net/CNet/CRecvQueues.h"
#include "system/net/CNet/CSocket.h"

#include <sys/socket.h>

#include <fstream>

using namespace nettest;
using CNet::CSocket;
using Kind = CNet::CSocket::ReceiveOutcome::Kind;
using nlohmann::json;

namespace {

// One peer process serves the whole suite, while each test gets its own queues. Sockets are driven
// by hand: a test polls, then sends or receives itself, and reads what was raised from the queues.
class SocketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_peer = std::make_unique<support::PeerProcess>("game_server_peer.py"); }
    static void TearDownTestSuite() { s_peer.reset(); }

    void SetUp() override { queues = std::make_shared<CNet::CRecvQueues>(); }
    // Some tests switch to a test clock or set POOL_SIZE to 0. Both are process-wide, so they are
    // put back here even when a test stops early at a failed assertion.
    void TearDown() override {
        CNet::CNetUtil::UseRealClock();
        CByteBufferPool::POOL_SIZE = 100;
    }

    // Sets the address fields that a caller would normally fill in. The port is left to Open or to
    // the test, and the LOSE entry is later expected to carry this address and port.
    std::shared_ptr<CSocket> NewSocket(int family = AF_INET) {
        auto s = std::make_shared<CSocket>(family, queues);
        s->address = "127.0.0.1";
        s->addressConnect = "127.0.0.1";
        return s;
    }

    // Connects to the peer's game port and waits until OPENED; returns the
    // peer's index of the accepted connection.
    int Open(const std::shared_ptr<CSocket>& s) {
        s->port = s_peer->Port("game");
        EXPECT_TRUE(s->ConnectSocket("127.0.0.1", s->port, 5));
        EXPECT_TRUE(WaitFor([&] { return s->IsConnected() == CNet::OPENED; }));
        // The peer numbers its connections over the whole suite, so the count is static. The third
        // connection waits for n = 3 and gets index 2. A test that connects to the game port
        // without Open has to raise the count itself, or later indexes would point at the wrong
        // connection.
        auto r = s_peer->Call({{"op", "wait_conns"}, {"n", ++s_accepted}});
        EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
        return s_accepted - 1;
    }

    // Every entry currently queued, read queue first (the order delivery uses).
    std::vector<CNet::CRecvQueues::Entry> TakeAll() {
        std::vector<CNet::CRecvQueues::Entry> out;
        // The first round drains the read queue and the flip then exposes the entries that were
        // waiting in the other one. A single round could miss those.
        for (int round = 0; round < 2; ++round) {
            CNet::CRecvQueues::Entry e;
            while (queues->TakeOne(e)) out.push_back(e);
            queues->FlipWhenReadEmpty();
        }
        return out;
    }

    // Receives until the queues hold at least n entries (or the deadline).
    void ReceiveUntil(const std::shared_ptr<CSocket>& s, size_t n) {
        // The result of the wait is dropped, so a timeout does not fail the test here. The caller
        // has to check the entries it gets.
        WaitFor([&] {
            if (s->PollRead()) s->BeginReceiveBuffer();
            return queues->Count() >= n;
        });
    }

    void SendRaw(int conn, const std::string& hex) {
        auto r = s_peer->Call({{"op", "send_raw"}, {"conn", conn}, {"hex", hex}});
        // A fatal assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    }

    static inline std::unique_ptr<support::PeerProcess> s_peer;
    static inline int s_accepted = 0;
    std::shared_ptr<CNet::CRecvQueues> queues;
};

TEST_F(SocketTest, ConnectRaisesSuccessAndOpens) {
    auto s = NewSocket();
    Open(s);
    auto entries = TakeAll();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, CNet::ING);
    // The body is a ushort, low byte first. In these tests 0 accompanies a connect that was
    // started, 1 one that failed or was refused, and 2 one that timed out.
    EXPECT_EQ(Bytes(*entries[0].package), (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(s->GetState(), CNet::OPENED);
    EXPECT_TRUE(s->Connected());
}

TEST_F(SocketTest, UsedSocketAndEmptyAddressAreRefused) {
    auto s = NewSocket();
    EXPECT_FALSE(s->ConnectSocket(std::string(), 1, 5));
    EXPECT_FALSE(s->ConnectSocket(std::nullopt, 1, 5));
    EXPECT_EQ(queues->Count(), 0u) << "an empty address raises nothing";

    // The refused empty addresses have not used the socket up, so a proper connect still works on
    // it.
    Open(s);
    TakeAll();
    // A second connect on an open socket is refused, but unlike the empty address it raises an
    // entry, with code 1.
    EXPECT_FALSE(s->ConnectSocket("127.0.0.1", s->port, 5));
    auto entries = TakeAll();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, CNet::ING);
    EXPECT_EQ(Bytes(*entries[0].package), (std::vector<uint8_t>{0x01, 0x00}));
    EXPECT_EQ(s->GetErrMsg(), "the socket has used");
}

TEST_F(SocketTest, UnknownHostFailsAtOnceWithOneFailEntry) {
    NetLogCapture log;
    auto s = NewSocket();
    // Names under .invalid are reserved and never resolve, so the failure needs no peer. It leaves
    // the socket closed at once, with no 0 entry before the 1.
    EXPECT_FALSE(s->ConnectSocket("no-such-host.invalid", 8001, 5));
    EXPECT_EQ(s->GetState(), CNet::CLOSED);
    auto entries = TakeAll();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, CNet::ING);
    EXPECT_EQ(Bytes(*entries[0].package), (std::vector<uint8_t>{0x01, 0x00}));
    EXPECT_TRUE(log.Has("CSocket SocketException ErrorCode : ")) << "the failure code is logged";
}

TEST_F(SocketTest, FramesQueuedWhileConnectingReachThePeerByteForByte) {
    auto s = NewSocket();
    s->port = s_peer->Port("game");
    ASSERT_TRUE(s->ConnectSocket("127.0.0.1", s->port, 5));
    // This test connects without Open, so it takes its index and raises the shared count itself.
    const int conn = s_accepted++;
    // Queued at once, normally while the connect is still under way.
    std::atomic<uint32_t> serial{5};
    CByteBuffer heart;
    CByteBuffer body;
    // Written low byte first, 0xBBAA appears on the wire as aa bb.
    body.WriteUShort(0xBBAA);
    s->SaveSendBuffer(CNet::CMsgFrame::BuildSendFrame(serial, 10099, heart));
    s->SaveSendBuffer(CNet::CMsgFrame::BuildSendFrame(serial, 1000, body));
    EXPECT_EQ(s->SendQueueSize(), 2u);
    ASSERT_TRUE(WaitFor([&] { return s->IsConnected() == CNet::OPENED; }));
    // A round succeeds only when the socket is writable, the send worked and nothing is left in
    // the queue, so a partial send simply leads to another round.
    ASSERT_TRUE(WaitFor([&] { return s->PollWrite() && s->BeginSendData() && s->SendQueueSize() == 0; }));
    auto r = s_peer->Call({{"op", "frames"}, {"conn", conn}, {"n", 2}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    // Outgoing frames have a 10-byte header: serial and id in four bytes each, then the length in
    // two. The id 10099 is 0x2773 and so appears as 73270000. Incoming frames differ, with a
    // four-byte length and a 12-byte header.
    auto raw = s_peer->Call({{"op", "raw"}, {"conn", conn}});
    // serial 5, id 10099, empty body; serial 6, id 1000, body AA BB
    EXPECT_EQ(raw["hex"],
              "05000000732700000000"
              "06000000e80300000200aabb");
}

// The most a TCP send buffer grows to on this kernel (4 MiB when unknown).
size_t MaxSendBuffer() {
    // The file holds three numbers, the minimum, default and maximum size, and only the third
    // matters here. If the file is missing or cannot be parsed, the fallback of 4194304 bytes is
    // used.
    std::ifstream f("/proc/sys/net/ipv4/tcp_wmem");
    size_t low = 0, start = 0, max = 0;
    return f >> low >> start >> max ? max : size_t(4) << 20;
}

TEST_F(SocketTest, ManyLargeFramesGoOutWholeAndInOrderThroughPartialWrites) {
    auto s = NewSocket();
    int conn = Open(s);
    std::atomic<uint32_t> serial{0};
    // A megabyte more than any send buffer here holds, so that against the
    // peer's small fixed receive buffer a send must stop part-way.
    const int kFrames = int((MaxSendBuffer() + (size_t(1) << 20)) / 65535) + 1;
    // With a 4 MiB maximum, 5242880 / 65535 gives 80, and one more makes 81 frames. Their bodies
    // add up to 5305095 bytes, still above the 5242880 aimed for although each is a little shorter
    // than the last.
    std::vector<uint32_t> sums(static_cast<size_t>(kFrames));
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kFrames; ++i) {
        // Lengths start at 65535, the most a two-byte length can hold, and fall by one per frame,
        // so a lost or swapped frame shows in its length as well as its serial.
        bytes.resize(65535 - i);
        sums[i] = 0;
        // The fill depends on the frame and the position, and the k >> 8 term keeps it from
        // repeating every 256 bytes. The sum adds the stored byte, which is how the peer's figure
        // can be compared.
        for (size_t k = 0; k < bytes.size(); ++k) sums[i] += bytes[k] = uint8_t(i + k * 7 + (k >> 8));
        CByteBuffer body;
        body.WriteBytes(std::span<const uint8_t>(bytes));
        s->SaveSendBuffer(CNet::CMsgFrame::BuildSendFrame(serial, 2000 + i, body));
    }
    // While the peer does not read, the frames back up: a send stops on the
    // would-block condition, mid-frame, with frames still queued.
    ASSERT_TRUE(s_peer->Call({{"op", "hold"}, {"conn", conn}, {"on", true}, {"rcvbuf", 65536}})["ok"].get<bool>());
    // Makes sure at least one send has gone through. The loop after it then goes on until the
    // socket takes no more.
    ASSERT_TRUE(WaitFor([&] { return s->PollWrite() && s->BeginSendData(); }));
    while (s->PollWrite()) ASSERT_TRUE(s->BeginSendData());
    ASSERT_GT(s->SendQueueSize(), 0u) << "the socket took everything at once; nothing was partial";
    const size_t backedUp = s->SendQueueSize();
    ASSERT_TRUE(s_peer->Call({{"op", "hold"}, {"conn", conn}, {"on", false}})["ok"].get<bool>());
    ASSERT_TRUE(WaitFor(
        [&] {
            if (s->PollWrite()) {
                // EXPECT is used since a fatal assertion cannot return from a lambda that yields a
                // value.
                EXPECT_TRUE(s->BeginSendData());
            }
            return s->SendQueueSize() == 0;
        },
        std::chrono::seconds(20)));
    // Bodies are left out of the answer, which would otherwise carry over five megabytes as hex.
    // Length and sum are enough to compare them.
    auto r = s_peer->Call({{"op", "frames"}, {"conn", conn}, {"n", kFrames}, {"bodies", false}, {"timeout", 20}});
    ASSERT_TRUE(r["ok"].get<bool>()) << "frames: " << r["frames"].size() << ", backed up: " << backedUp;
    ASSERT_EQ(r["frames"].size(), size_t(kFrames));
    // No bytes may be left over behind the last frame, which would mean that something was sent
    // twice.
    EXPECT_EQ(r["pending"], 0);
    for (int i = 0; i < kFrames; ++i) {
        auto& f = r["frames"][i];
        EXPECT_EQ(f["serial"], i);
        EXPECT_EQ(f["id"], 2000 + i);
        EXPECT_EQ(f["len"], 65535 - i);
        EXPECT_EQ(f["sum"].get<uint32_t>(), sums[i]) << "frame " << i;
    }
}

// Pieces of the inbound stream, each sent by the peer on its own, with the
// number of entries expected once each piece has been received.
struct SplitCase {
    const char* name;
    std::vector<std::string> pieces;
    // Running totals, not increments, because the queues are not emptied between pieces.
    std::vector<size_t> entriesAfter;
};

TEST_F(SocketTest, FramesAreCutAcrossAndWithinReads) {
    const std::string f1 = FrameHex(1, 1000, "aabb");
    const std::string f2 = FrameHex(2, 1001, "01020304");
    const std::string f3 = FrameHex(3, 1002, "ccddee");
    const std::string empty = FrameHex(9, 7, "");
    // Two hex digits make a byte, so the 12-byte header is 24 digits. In the last case the first
    // cut at 18 digits falls after 9 bytes, inside the length field at bytes 8 to 11. The second,
    // at 28 digits, leaves the header complete but only two of the four body bytes.
    const std::vector<SplitCase> cases = {
        {"header then body", {f1.substr(0, 24), f1.substr(24)}, {0, 1}},
        {"two frames and 5 bytes of a third", {f1 + f2 + f3.substr(0, 10), f3.substr(10)}, {2, 3}},
        {"empty body completes with its header", {empty}, {1}},
        {"header split inside the length field", {f2.substr(0, 18), f2.substr(18, 10), f2.substr(28)}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = NewSocket();
        int conn = Open(s);
        // Drops the connect entry so that the counts below start from zero.
        TakeAll();
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            SendRaw(conn, c.pieces[i]);
            // One receive per piece, and the next piece is sent only afterwards, so that the reads
            // fall where the case cuts the stream.
            ASSERT_TRUE(WaitFor([&] { return s->PollRead(); }));
            s->BeginReceiveBuffer();
            EXPECT_EQ(queues->Count(), c.entriesAfter[i]) << "after piece " << i;
        }
        for (auto& e : TakeAll()) EXPECT_EQ(e.key, CNet::MSG);
    }
}

TEST_F(SocketTest, ReceivedFrameFillsThePackage) {
    auto s = NewSocket();
    int conn = Open(s);
    TakeAll();
    // Serial 1, id 1000, body AA BB.
    SendRaw(conn, "01000000e803000002000000aabb");
    ReceiveUntil(s, 1);
    auto entries = TakeAll();
    ASSERT_EQ(entries.size(), 1u);
    auto& p = *entries[0].package;
    EXPECT_EQ(entries[0].key, CNet::MSG);
    EXPECT_EQ(p.serialno, 1u);
    EXPECT_EQ(p.servantname, 1000u);
    EXPECT_EQ(p.size, 2u);
    EXPECT_EQ(Bytes(p), (std::vector<uint8_t>{0xAA, 0xBB}));
}

TEST_F(SocketTest, LargeBodiesAreLoggedAndStillQueued) {
    NetLogCapture log;
    auto s = NewSocket();
    int conn = Open(s);
    TakeAll();
    SendRaw(conn, FrameHex(1, 1000, PatternHex(30719, 1)) + FrameHex(2, 1001, PatternHex(30720, 2)));
    ReceiveUntil(s, 2);
    auto entries = TakeAll();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].package->GetLength(), 30720);
    EXPECT_EQ(Hex(Bytes(*entries[1].package)), PatternHex(30720, 2));
    // 30719 bytes pass quietly and 30720, which is 30 * 1024, is logged, so the limit itself
    // already counts as large. The line is only a notice; both frames are queued.
    EXPECT_EQ(log.Count("收协议："), 1u);
    EXPECT_TRUE(log.Has("收协议：1001 数据包大于30K:30720"));
}

TEST_F(SocketTest, BodyLengthAboveTheCapClosesTheStream) {
    NetLogCapture log;
    auto s = NewSocket();
    int conn = Open(s);
    TakeAll();
    // A valid frame first, then a header announcing 16 MiB + 1.
    SendRaw(conn, FrameHex(1, 1000, "aa") + FrameHex(2, 1001, "", int64_t(CNet::CMsgFrame::MAX_RECV_BODY) + 1));
    ASSERT_TRUE(WaitFor([&] { return s->PollRead(); }));
    // The length in the header is enough for the refusal; the peer never sends any of the
    // announced body.
    EXPECT_EQ(s->BeginReceiveBuffer().kind, Kind::Refused) << "the caller must close";
    EXPECT_FALSE(s->Connected());
    EXPECT_EQ(queues->Count(), 1u) << "the frame before it is kept";
    EXPECT_EQ(log.Count("收协议：1001 数据包超过16777216字节，断开连接:16777217"), 1u)
        << ::testing::PrintToString(log.Texts());
}

TEST_F(SocketTest, PeerCloseAndResetAreReceiveOutcomes) {
    auto a = NewSocket();
    int ca = Open(a);
    s_peer->Call({{"op", "close"}, {"conn", ca}});
    // The end of the stream makes a socket readable too, so a close is found by polling and then
    // receiving.
    ASSERT_TRUE(WaitFor([&] { return a->PollRead(); }));
    EXPECT_EQ(a->BeginReceiveBuffer().kind, Kind::Closed);

    auto b = NewSocket();
    int cb = Open(b);
    s_peer->Call({{"op", "reset"}, {"conn", cb}});
    ASSERT_TRUE(WaitFor([&] { return b->PollRead(); }));
    CSocket::ReceiveOutcome r;
    ASSERT_NO_THROW(r = b->BeginReceiveBuffer());
    EXPECT_EQ(r.kind, Kind::SocketError);
    // The error is reported with the Winsock number and name for a reset connection, not with the
    // errno value of this platform.
    EXPECT_EQ(r.error.code, 10054);
    EXPECT_EQ(r.error.name, "ConnectionReset");
    EXPECT_FALSE(r.error.message.empty());
    EXPECT_FALSE(b->Connected());
    // Once the reset has been received, the socket also reports itself as dead to the probe,
    // without any further traffic.
    EXPECT_FALSE(b->Probe());
    // Writing to the reset connection fails quietly: no SIGPIPE ends the process.
    std::atomic<uint32_t> serial{0};
    CByteBuffer body;
    body.WriteInt(1);
    b->SaveSendBuffer(CNet::CMsgFrame::BuildSendFrame(serial, 1, body));
    EXPECT_FALSE(b->BeginSendData());
    EXPECT_EQ(b->SendQueueSize(), 1u) << "an unsent frame stays queued";
}

// Without a package to put a frame in, the receive says so instead of
// throwing; that frame is lost and the frames after it still come out whole.
TEST_F(SocketTest, NoPackageForAFrameIsAFaultAndTheStreamStaysInStep) {
    auto s = NewSocket();
    int conn = Open(s);
    TakeAll();
    // Setting the size to 0 is not enough on its own: the existing pool may still hold packages
    // that would serve the frame.
    CByteBufferPool::ClearInstance();
    CByteBufferPool::POOL_SIZE = 0;  // an empty pool whose refill adds nothing
    SendRaw(conn, FrameHex(1, 1000, "aa"));
    CSocket::ReceiveOutcome r;
    ASSERT_TRUE(WaitFor([&] {
        if (s->PollRead()) {
            EXPECT_NO_THROW(r = s->BeginReceiveBuffer());
        }
        return r.kind == Kind::Fault;
    }));
    // The text names the pool call that failed, so the cause can be told from the outcome alone.
    EXPECT_NE(r.message.find("popDp"), std::string::npos) << r.message;
    EXPECT_EQ(queues->Count(), 0u);
    EXPECT_TRUE(s->Connected());

    // With the normal size back, the next pop refills the pool and frames can be stored again.
    CByteBufferPool::POOL_SIZE = 100;
    SendRaw(conn, FrameHex(2, 1001, "bbcc"));
    ReceiveUntil(s, 1);
    auto entries = TakeAll();
    // Only the second frame arrives. The bytes of the lost one were consumed all the same, so the
    // next header is read from the right place.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].package->serialno, 2u);
    EXPECT_EQ(Bytes(*entries[0].package), (std::vector<uint8_t>{0xBB, 0xCC}));
}

TEST_F(SocketTest, PendingConnectTimesOutAfterMoreThanTheLimit) {
    // The limit of 5 seconds is compared on a clock in milliseconds. The test clock makes 5000 and
    // 5001 exact, without real waiting.
    CNet::CNetUtil::UseTestClock(1'000'000);
    auto s = NewSocket();
    s->port = s_peer->Port("blackhole");
    ASSERT_TRUE(s->ConnectSocket("127.0.0.1", s->port, 5));
    EXPECT_EQ(s->IsConnected(), CNet::WAITING);
    CNet::CNetUtil::AdvanceTestClock(5000);
    EXPECT_FALSE(s->IsTimeOut()) << "exactly the limit is not yet past it";
    CNet::CNetUtil::AdvanceTestClock(1);
    EXPECT_TRUE(s->IsTimeOut());
    EXPECT_EQ(s->GetState(), CNet::CLOSED);
    EXPECT_EQ(s->GetErrMsg(), "Connect TimeOut");
    // The first timeout has closed the socket, so a repeated check finds nothing waiting and
    // raises no second entry.
    EXPECT_FALSE(s->IsTimeOut()) << "only while waiting";
    auto entries = TakeAll();
    ASSERT_EQ(entries.size(), 2u);
    // The 0 entry is raised when the connect starts, even though this one never completes. It must
    // not be read as an established connection.
    EXPECT_EQ(Bytes(*entries[0].package), (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(entries[1].key, CNet::ING);
    EXPECT_EQ(Bytes(*entries[1].package), (std::vector<uint8_t>{0x02, 0x00}));
}

TEST_F(SocketTest, RefusedConnectRaisesOneLoseEntry) {
    const int port = support::HttpPeer::ClosedPort();  // nobody listens there

    auto s = NewSocket();
    s->port = port;
    // A refusal on the loopback address may show up within the connect call or only afterwards,
    // and both are accepted. In the first case there is a single entry with code 1 and no LOSE.
    if (!s->ConnectSocket("127.0.0.1", port, 5)) {
        auto entries = TakeAll();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(Bytes(*entries[0].package), (std::vector<uint8_t>{0x01, 0x00}));
        return;
    }
    ASSERT_TRUE(WaitFor([&] { return s->IsConnected() == CNet::CLOSED; }));
    EXPECT_EQ(s->GetErrMsg(), "Connect Failed");
    s->CloseAll(true);  // the monitor closes the still-listed connection again
    auto entries = TakeAll();
    // The 0 entry from the start, then one LOSE. The failure had already closed the socket, so the
    // extra CloseAll must not add another.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, CNet::ING);
    EXPECT_EQ(entries[1].key, CNet::LOSE);
    EXPECT_EQ(Bytes(*entries[1].package), LoseBody("127.0.0.1", port));
}

TEST_F(SocketTest, QuietCloseReturnsFramesAndOnlyItsOwnEntries) {
    auto a = NewSocket();
    auto b = NewSocket();
    Open(a);
    int cb = Open(b);
    SendRaw(cb, FrameHex(1, 1000, "aa"));
    // Both sockets share the queues and nothing has been taken yet, so the count includes two
    // connect entries and one data frame.
    ReceiveUntil(b, 3);  // (ING, CON_SUCC) of each, and b's frame
    ASSERT_EQ(queues->Count(), 3u);

    std::atomic<uint32_t> serial{0};
    CByteBuffer body;
    body.WriteInt(7);
    auto frame = CNet::CMsgFrame::BuildSendFrame(serial, 1, body);
    // The pointer is kept before the frame is moved away, so that the buffer popped later can be
    // recognised as the same object.
    CByteBuffer* raw = frame.get();
    a->SaveSendBuffer(std::move(frame));
    const size_t before = CByteBufferPool::getInstance()->BufferCount();

    a->CloseAll(false);
    EXPECT_EQ(a->GetState(), CNet::CLOSED);
    EXPECT_EQ(a->SendQueueSize(), 0u);
    EXPECT_EQ(CByteBufferPool::getInstance()->BufferCount(), before + 1) << "the queued frame is back in the pool";
    // The buffer returned last is handed out first, so this pop yields the frame that the close
    // gave back, now emptied.
    auto back = CByteBufferPool::getInstance()->popByteBuffer();
    EXPECT_EQ(back.get(), raw);
    EXPECT_EQ(back->GetLength(), 0);

    auto entries = TakeAll();
    // Of the three entries only the connect entry of a is removed; those of b keep their order.
    // Entries are told apart by owner, since both sockets write to the same queues.
    ASSERT_EQ(entries.size(), 2u) << "b's entries stay; a raised nothing";
    EXPECT_EQ(entries[0].owner, b->Id());
    EXPECT_EQ(entries[1].owner, b->Id());
    EXPECT_EQ(entries[1].key, CNet::MSG);
}

TEST_F(SocketTest, CloseAllWithLoseRaisesItOnce) {
    auto s = NewSocket();
    Open(s);
    TakeAll();
    s->CloseAll(true);
    // The monitor may close a connection that is already closed, so a repeated call must not tell
    // the scripts twice.
    s->CloseAll(true);
    auto entries = TakeAll();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, CNet::LOSE);
    EXPECT_EQ(Bytes(*entries[0].package), LoseBody("127.0.0.1", s->port));
    EXPECT_EQ(s->GetErrMsg(), "Connection Closed");
}

// A receive that reaches the cap stops cutting part-way: the rest of what
// it read waits uncut, nothing more is read while paused, and once the
// backlog is taken the rest is cut first, so every frame arrives once and in
// order. A close that keeps undelivered entries (the peer went away) cuts
// that rest too, ahead of its LOSE entry.
TEST_F(SocketTest, ReceiveStoppedAtTheCapKeepsTheRestInOrder) {
    constexpr size_t kCap = 4096;
    constexpr uint32_t kFrames = 120;
    constexpr size_t kFrameBytes = 12 + 96;
    constexpr size_t kOneFrame = CNet::CRecvQueues::Footprint(2 * 96);  // a pooled buffer grows by doubling
    std::string stream;
    // 192 hex digits are 96 bytes of 0xAA, so a frame takes 108 bytes and the stream 12960, about
    // three times the cap.
    for (uint32_t i = 0; i < kFrames; ++i) stream += FrameHex(i, 1000, std::string(192, 'a'));
    auto pausedAfterReading = [&](const std::shared_ptr<CSocket>& s, size_t& read) {
        return WaitFor([&] {
            // Bytes left uncut from an earlier read can be worked on even if the socket has
            // nothing new, so either is a reason to receive. A negative byte count is taken as 0,
            // as the cast would turn it into a huge number.
            if (s->UncutBytes() > 0 || s->PollRead()) read += size_t(std::max(0, s->BeginReceiveBuffer().bytes));
            return s->ReceivePaused();
        });
    };
    for (bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "closed while paused" : "drained");
        auto s = NewSocket();
        s->SetRecvCap(kCap);
        const int conn = Open(s);
        TakeAll();
        SendRaw(conn, stream);
        size_t read = 0;
        ASSERT_TRUE(pausedAfterReading(s, read));
        EXPECT_GT(s->UncutBytes(), 0u) << "the cut stopped inside a read";
        // An eighth of the cap is 512 bytes, less than five frames of 108, so what waits uncut
        // outside the counted backlog stays small.
        EXPECT_LE(s->UncutBytes(), kCap / 8);
        const size_t held = s->Backlog();
        EXPECT_GE(held, kCap);
        // The cap is checked between frames, so the backlog may go past it by part of one frame
        // but not by a whole one.
        EXPECT_LT(held, kCap + kOneFrame);
        EXPECT_EQ(s->BeginReceiveBuffer().kind, Kind::Paused);
        EXPECT_EQ(s->Backlog(), held) << "nothing read or cut while paused";

        std::vector<CNet::CRecvQueues::Entry> got;
        if (closeEarly) {
            s->CloseAll(true, CSocket::Undelivered::Keep);
            got = TakeAll();
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.back().key, CNet::LOSE);
            got.pop_back();
            // The division drops a frame that was only partly read. With 4608 bytes read, for
            // example, 42 whole frames are queued and the remaining 72 bytes are not.
            EXPECT_EQ(got.size(), read / kFrameBytes) << "every whole frame read is queued";
        } else {
            ASSERT_TRUE(WaitFor([&] {
                // Taking the entries lowers the backlog, which is what lets the paused socket
                // receive again in the next step.
                for (auto& e : TakeAll()) got.push_back(std::move(e));
                if (s->UncutBytes() > 0 || s->PollRead()) s->BeginReceiveBuffer();
                return got.size() >= kFrames;
            }));
            EXPECT_EQ(got.size(), size_t(kFrames));
            // The highest backlog over the whole run obeys the same bound, so resuming after a
            // pause does not overshoot further than the first stop did.
            EXPECT_LT(s->PeakBacklog(), kCap + kOneFrame);
        }
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].key, CNet::MSG) << i;
            // The peer numbered the frames from 0, so the serial equals the index as long as none
            // is missing, doubled or out of order. After an early close the same holds for the
            // part that was read.
            ASSERT_EQ(got[i].package->serialno, i);
            ASSERT_EQ(Bytes(*got[i].package), std::vector<uint8_t>(96, 0xAA)) << i;
        }
    }
}

}  // namespace
