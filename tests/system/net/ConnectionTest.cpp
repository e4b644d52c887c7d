// The connection monitor with its network thread, end to end against the
// Python game-server peer: connect, exact bytes on the wire, delivery per
// frame, closes, resets, time-outs, heartbeats and Release.

#include "ConnectionFixture.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "support/HttpPeer.h"
#include "system/core/settings/GameData.h"
#include "system/net/CByteBufferPool.h"
#include "system/net/CMsgFrame.h"
#include "system/net/CNet/CConnectionMonitor.h"
#include "system/net/CNet/CNetUtil.h"
#include "system/net/CNet/CSocketException.h"

#include <sys/socket.h>

using namespace nettest;
using nlohmann::json;

namespace {

// The body is copied during the callback while the package stays shared, so a test can check both
// the bytes as they were delivered and the package object itself.
struct Delivered {
    int32_t key;
    std::shared_ptr<CDataPackage> package;
    std::vector<uint8_t> body;
};

// Gives each test its own peer process and monitor. The monitor's network thread queues entries on
// its own; they reach delivered only when the test calls onUpdate, which lets a test hold delivery
// back and look at the queue first.
class ConnectionTest : public ::testing::Test {
protected:
    // The callback is installed before onInit, so no entry can be delivered without a receiver. It
    // captures this, so it must not run once the fixture is gone.
    void SetUp() override {
        peer = std::make_unique<support::PeerProcess>("game_server_peer.py");
        host = engine::GameObject::Create("Main Camera");
        monitor = host->AddComponent<CNet::CConnectionMonitor>();
        monitor->onReceivePack = [this](int32_t key, const std::shared_ptr<CDataPackage>& p) {
            delivered.push_back({key, p, Bytes(*p)});
        };
        monitor->onInit();
    }
    // The client side goes before the peer process, so the peer outlives the connections made to
    // it. The clock, pool size, receive cap and game data are static and changed by single tests;
    // without the resets here they would leak into the next test in the same process.
    void TearDown() override {
        monitor.reset();
        host.reset();
        engine::Engine::Reset();
        CNet::CNetUtil::UseRealClock();
        CByteBufferPool::POOL_SIZE = 100;
        CNet::CSocket::SetDefaultRecvCap(CNet::CSocket::DEFAULT_RECV_CAP);
        GameData::ResetForTests();
        peer.reset();
    }

    int GamePort() const { return peer->Port("game"); }

    // Runs per-frame delivery until n entries have been delivered in all.
    bool DeliverUntil(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        // The predicate has a side effect: each poll runs one onUpdate. The count includes what
        // delivered already holds, so a test that clears the vector counts from zero again, and
        // more than n entries may be present on return because one update can deliver several.
        return WaitFor(
            [&] {
                monitor->onUpdate();
                return delivered.size() >= n;
            },
            limit);
    }

    // Connects and waits until the peer has accepted and the network thread
    // has seen the connect complete (a test clock moved before that would
    // time the connect out); returns the peer's index of the connection.
    int Connect(const std::string& hostName, int port) {
        EXPECT_TRUE(monitor->AddSocketConnect(hostName, port));
        // The peer is asked for a running total, not for one more connection: the second call
        // waits for n = 2 and returns index 1. A connection opened past this helper and accepted
        // by the peer would put the count and the returned index out.
        auto r = peer->Call({{"op", "wait_conns"}, {"n", ++accepted}});
        EXPECT_TRUE(r["ok"].get<bool>());
        EXPECT_TRUE(WaitFor([&] {
            auto s = monitor->GetSocketByAddr(hostName, port);
            return s && s->GetState() == CNet::OPENED;
        }));
        return accepted - 1;
    }

    // Here n counts from the start of the connection, not from the previous call, so a test asks
    // for 2, then 3, and finds the newest frame at the end.
    json Frames(int conn, int n) {
        auto r = peer->Call({{"op", "frames"}, {"conn", conn}, {"n", n}});
        EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
        return r["frames"];
    }

    static std::shared_ptr<CByteBuffer> Body(std::initializer_list<uint8_t> bytes) {
        auto b = std::make_shared<CByteBuffer>();
        for (uint8_t c : bytes) b->WriteByte(c);
        return b;
    }

    std::vector<int32_t> Keys() const {
        std::vector<int32_t> k;
        for (auto& d : delivered) k.push_back(d.key);
        return k;
    }

    std::unique_ptr<support::PeerProcess> peer;
    engine::Ref<engine::GameObject> host;
    engine::Ref<CNet::CConnectionMonitor> monitor;
    std::vector<Delivered> delivered;
    int accepted = 0;
};

TEST_F(ConnectionTest, SerialsCountAcrossConnectionsAndHeartbeats) {
    // With the clock stopped at 0, no heartbeat can fall due until the test moves it, which keeps
    // the serials below predictable.
    CNet::CNetUtil::UseTestClock(0);
    int a = Connect("127.0.0.1", GamePort());
    int b = Connect("localhost", GamePort());  // a second connection, same server
    ASSERT_TRUE(DeliverUntil(2));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{CNet::ING, CNet::ING}));
    // The body is a two-byte number, low byte first. It is 0 when the connect starts; the time-out
    // test below sees a 2 follow.
    EXPECT_EQ(delivered[0].body, (std::vector<uint8_t>{0, 0}));

    // One counter serves the whole monitor: this frame takes serial 0 on a, the next two take 1
    // and 2 on b, and the heartbeat takes 3. A counter per connection would start b at 0 again.
    monitor->SendMessage(1000, Body({0xAA, 0xBB}), std::string("127.0.0.1"), GamePort());
    monitor->SendMessage(1001, Body({0x01}), std::string("localhost"), GamePort());
    monitor->SendMessage(1002, Body({}), std::string(), 0);  // default: the last connect
    monitor->EnableHeartBeatsTimer(true);
    // Exactly one interval gives one heartbeat. It goes to b, the connection opened last, which is
    // also where the message without an address went.
    CNet::CNetUtil::AdvanceTestClock(CNet::CConnectionMonitor::HEART_INTERVAL);

    auto fa = Frames(a, 1);
    auto fb = Frames(b, 3);
    ASSERT_EQ(fa.size(), 1u);
    ASSERT_EQ(fb.size(), 3u);
    EXPECT_EQ(fa[0], (json{{"serial", 0}, {"id", 1000}, {"len", 2}, {"sum", 0xAA + 0xBB}, {"body", "aabb"}}));
    EXPECT_EQ(fb[0]["serial"], 1);
    EXPECT_EQ(fb[0]["body"], "01");
    EXPECT_EQ(fb[1]["serial"], 2);
    EXPECT_EQ(fb[1]["id"], 1002);
    EXPECT_EQ(fb[2], (json{{"serial", 3}, {"id", 10099}, {"len", 0}, {"sum", 0}, {"body", ""}}));
    auto raw = peer->Call({{"op", "raw"}, {"conn", a}});
    EXPECT_EQ(raw["hex"], "00000000e80300000200aabb");
}

TEST_F(ConnectionTest, HeartbeatsEveryIntervalUntilSwitchedOff) {
    CNet::CNetUtil::UseTestClock(0);
    int c = Connect("127.0.0.1", GamePort());
    monitor->EnableHeartBeatsTimer(true);
    // One unit short of the interval. Had a heartbeat gone out already, it would be the first
    // frame and the marker with id 1 the second.
    CNet::CNetUtil::AdvanceTestClock(CNet::CConnectionMonitor::HEART_INTERVAL - 1);
    monitor->SendMessage(1, Body({}), std::string(), 0);  // a marker: nothing came before it
    CNet::CNetUtil::AdvanceTestClock(1);
    auto f = Frames(c, 2);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0]["id"], 1);
    EXPECT_EQ(f[1]["id"], 10099);
    CNet::CNetUtil::AdvanceTestClock(CNet::CConnectionMonitor::HEART_INTERVAL);
    f = Frames(c, 3);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[2]["id"], 10099);

    monitor->EnableHeartBeatsTimer(false);
    EXPECT_FALSE(monitor->HeartBeatsOn());
    // Three intervals would have produced three more frames. The next one carries serial 3 after
    // 0, 1 and 2, so the switched-off timer has not used up a serial either.
    CNet::CNetUtil::AdvanceTestClock(3 * CNet::CConnectionMonitor::HEART_INTERVAL);
    monitor->SendMessage(2, Body({}), std::string(), 0);
    f = Frames(c, 4);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[3]["id"], 2) << "no heartbeat once switched off";
    EXPECT_EQ(f[3]["serial"], 3);
}

TEST_F(ConnectionTest, BurstOf25IsDeliveredTenTenFive) {
    int c = Connect("127.0.0.1", GamePort());
    ASSERT_TRUE(DeliverUntil(1));
    delivered.clear();
    std::string burst;
    // Serial, id and body all follow i, so frame 7 is serial 7, id 5007, body 07. Any loss or swap
    // shows up in the checks below.
    for (uint32_t i = 0; i < 25; ++i) burst += FrameHex(i, 5000 + i, Hex({uint8_t(i)}));
    peer->Call({{"op", "send_raw"}, {"conn", c}, {"hex", burst}});
    ASSERT_TRUE(WaitFor([&] { return monitor->PendingEntries() == 25; }));

    // All 25 entries are queued before the first update; otherwise the split would depend on how
    // fast they arrived.
    std::vector<size_t> perFrame;
    for (int frame = 0; frame < 6 && delivered.size() < 25; ++frame) {
        size_t before = delivered.size();
        monitor->onUpdate();
        // Updates that deliver nothing before the first batch are ignored, but an empty one after
        // it is recorded as 0 and fails the comparison. The loop ends as soon as 25 are in, so no
        // trailing zero is added.
        if (delivered.size() > before || !perFrame.empty()) perFrame.push_back(delivered.size() - before);
    }
    EXPECT_EQ(perFrame, (std::vector<size_t>{10, 10, 5}));
    for (uint32_t i = 0; i < delivered.size(); ++i) {
        EXPECT_EQ(delivered[i].key, CNet::MSG);
        EXPECT_EQ(delivered[i].package->servantname, 5000 + i);
        EXPECT_EQ(delivered[i].package->serialno, i);
        EXPECT_EQ(delivered[i].body, std::vector<uint8_t>{uint8_t(i)});
        EXPECT_EQ(delivered[i].package->GetSize(), 0) << "rewound for the scripts";
    }
}

// A server that floods small frames while the scripts take ten a frame:
// above the cap the connection stops reading (the server's sends back up),
// and once the scripts catch up everything arrives, in order, with the frame
// sent after the flood last. The backlog, each frame counted at the memory
// it holds (not its 108 wire bytes), never passes the cap by more than the
// one frame that reached it.
TEST_F(ConnectionTest, FloodAboveTheReceiveCapPausesReadingAndLosesNothing) {
    NetLogCapture log;
    constexpr size_t kCap = 16 * 1024;
    constexpr uint32_t kFrames = 6000;  // 648,000 bytes, forty times the cap
    constexpr uint32_t kBody = 96;
    constexpr size_t kOneFrame = CNet::CRecvQueues::Footprint(2 * kBody);  // a pooled buffer grows by doubling
    // Has to come before Connect, because a connection takes its cap when it is made.
    CNet::CSocket::SetDefaultRecvCap(kCap);
    const int c = Connect("127.0.0.1", GamePort());
    auto s = monitor->GetSocketByAddr(std::string("127.0.0.1"), GamePort());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->RecvCap(), kCap);
    ASSERT_TRUE(DeliverUntil(1));
    delivered.clear();

    // The extra frame uses the next serial, 6000, and an id of its own, so its delivery marks the
    // end of the flood.
    auto r = peer->Call({{"op", "flood"},
                         {"conn", c},
                         {"count", kFrames},
                         {"id", 6000},
                         {"len", kBody},
                         {"after", {{{"serial", kFrames}, {"id", 6001}, {"body", "ee"}}}}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();

    // Nothing is delivered: reading pauses at the cap and stays paused.
    ASSERT_TRUE(WaitFor([&] { return s->ReceivePaused(); }, std::chrono::seconds(20)));
    // The cap is checked after a frame has been counted, so the backlog lands between 16384 and
    // just under one frame's footprint above it.
    const size_t held = s->Backlog();
    EXPECT_GE(held, kCap);
    EXPECT_LT(held, kCap + kOneFrame);
    // Bytes received but not yet queued as entries are bounded separately, here by 16384 / 8 =
    // 2048.
    EXPECT_LE(s->UncutBytes(), kCap / 8);
    // The pass counter shows that the network thread is still running. Three more passes with the
    // same backlog mean that it chose not to read, not that it had no turn.
    const uint64_t passes = monitor->PassCount();
    ASSERT_TRUE(WaitFor([&] { return monitor->PassCount() >= passes + 3; }));
    EXPECT_EQ(s->Backlog(), held) << "nothing read while paused";
    const size_t entries = monitor->PendingEntries();
    // What one queued frame costs depends on its buffer's capacity: at least the 96 body bytes, at
    // most the doubled 192. The entry count times each footprint therefore brackets the backlog.
    EXPECT_GE(held, entries * CNet::CRecvQueues::Footprint(kBody));
    EXPECT_LE(held, entries * kOneFrame);
    EXPECT_EQ(log.Count("CNetMonitor receive paused: "), 1u) << "said once, not every pass";

    // At ten entries an update, 6001 entries need at least 601 updates, with reading paused and
    // resumed in between, hence the long limit.
    ASSERT_TRUE(WaitFor(
        [&] {
            monitor->onUpdate();
            return !delivered.empty() && delivered.back().package->servantname == 6001;
        },
        std::chrono::seconds(60)));
    // The wait ended on the marker's id alone, so the count is what proves that nothing was lost
    // or doubled before it.
    ASSERT_EQ(delivered.size(), size_t(kFrames) + 1);
    for (uint32_t i = 0; i < kFrames; ++i) {
        const auto& d = delivered[i];
        ASSERT_EQ(d.key, CNet::MSG) << i;
        ASSERT_EQ(d.package->serialno, i);
        ASSERT_EQ(d.package->servantname, 6000u);
        ASSERT_EQ(d.body.size(), kBody) << i;
        // Byte k of frame i is (i + k) modulo 256: frame 300 has 305 - 256 = 49 at k = 5.
        // Neighbouring frames differ, so bytes taken from the wrong frame are noticed.
        for (uint32_t k = 0; k < kBody; ++k) ASSERT_EQ(d.body[k], uint8_t(i + k)) << i << " " << k;
    }
    EXPECT_EQ(delivered.back().body, std::vector<uint8_t>{0xEE});
    // The peak also covers the pauses that happened while the scripts were catching up, not just
    // the first one measured above.
    EXPECT_LT(s->PeakBacklog(), kCap + kOneFrame);
    EXPECT_EQ(s->Backlog(), 0u);
    EXPECT_FALSE(s->ReceivePaused());
    // How often reading pauses depends on timing, so no exact number is expected. The rule is that
    // every pause is matched by a resume.
    const size_t paused = log.Count("CNetMonitor receive paused: ");
    EXPECT_GE(paused, 1u);
    EXPECT_EQ(log.Count("CNetMonitor receive resumed: "), paused);
    auto status = peer->Call({{"op", "flood_status"}, {"conn", c}, {"timeout", 5}});
    EXPECT_TRUE(status["ok"].get<bool>()) << status.dump();
    EXPECT_EQ(status["sent"], status["total"]);
}

// A new connection's cap comes from the settings when they name one.
TEST_F(ConnectionTest, ReceiveCapIsReadFromTheSettingsAtConnect) {
    NetLogCapture log;
    struct Case {
        const char* name;
        // An empty optional leaves that source unset. When both are set the local value wins, as
        // in the second case, where 65536 beats 4096.
        std::optional<GameData::Dictionary> local, shipped;
        size_t expected;
    };
    const std::vector<Case> cases = {
        {"absent", std::nullopt, std::nullopt, CNet::CSocket::DEFAULT_RECV_CAP},
        {"local", 65536, 4096, 65536},
        {"shipped", std::nullopt, 3000000, 3000000},
        {"not a number", "lots", std::nullopt, CNet::CSocket::DEFAULT_RECV_CAP},
        {"zero", 0, std::nullopt, CNet::CSocket::DEFAULT_RECV_CAP},
        {"below the least", 10, std::nullopt, CNet::CSocket::MIN_RECV_CAP},
    };
    int port = GamePort();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case stored, so a case with an empty source really runs without
        // it.
        GameData::ResetForTests();
        if (c.local)
            GameData::m_gameData =
                std::make_shared<GameData::Dictionary>(GameData::Dictionary{{"net_recv_cap_bytes", *c.local}});
        if (c.shipped)
            GameData::m_sourceData =
                std::make_shared<GameData::Dictionary>(GameData::Dictionary{{"net_recv_cap_bytes", *c.shipped}});
        Connect("127.0.0.1", port);
        auto s = monitor->GetSocketByAddr(std::string("127.0.0.1"), port);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->RecvCap(), c.expected);
        // The next case connects to the same address and port, which is refused as long as this
        // connection is still listed.
        monitor->ClearSocketConnect();
    }
    // The text "lots" and the 0 are reported and replaced by the default. The 10 is a positive
    // whole number, so it is raised to the minimum without this message.
    EXPECT_EQ(log.Count("CNetMonitor net_recv_cap_bytes is not a positive whole number: "), 2u);
}

TEST_F(ConnectionTest, SplitFrameIsDeliveredOnceWhole) {
    int c = Connect("127.0.0.1", GamePort());
    ASSERT_TRUE(DeliverUntil(1));
    // The frame is 12 + 300 = 312 bytes. The cuts fall inside the header (5), exactly at its end
    // (5 + 7 = 12) and inside the body (112), leaving 200 bytes for last. The receiver thus has to
    // hold a partial header, a header without body and a partial body in turn.
    const std::string f = FrameHex(7, 1234, PatternHex(300, 3));
    // Pieces far apart in time, so they arrive in separate passes.
    peer->Call({{"op", "send_raw"}, {"conn", c}, {"hex", f}, {"chunks", {5, 7, 100}}, {"gap_ms", 60}});
    ASSERT_TRUE(DeliverUntil(2));
    EXPECT_EQ(delivered[1].key, CNet::MSG);
    EXPECT_EQ(delivered[1].package->serialno, 7u);
    EXPECT_EQ(Hex(delivered[1].body), PatternHex(300, 3));
}

TEST_F(ConnectionTest, PeerCloseRaisesLoseOnce) {
    NetLogCapture log;
    int c = Connect("127.0.0.1", GamePort());
    peer->Call({{"op", "close"}, {"conn", c}});
    ASSERT_TRUE(DeliverUntil(2));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{CNet::ING, CNet::LOSE}));
    EXPECT_EQ(delivered[1].body, LoseBody("127.0.0.1", GamePort()));
    // The socket must already be off the list when its LOSE entry is delivered, so a script that
    // reacts to LOSE sees the count without it.
    EXPECT_EQ(monitor->SocketCount(), 0u);
    EXPECT_TRUE(peer->Call({{"op", "wait_eof"}, {"conn", c}})["ok"].get<bool>()) << "our side is closed too";
    // Later passes raise nothing more.
    const uint64_t passes = monitor->PassCount();
    // Gives the network thread several chances to report the same close again before the updates
    // below look for a second LOSE.
    ASSERT_TRUE(WaitFor([&] { return monitor->PassCount() >= passes + 3; }));
    monitor->onUpdate();
    monitor->onUpdate();
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_TRUE(log.Has("CNetMonitor close connection, can not recv tsize:0"));
}

// Frames the server sends just before it ends the connection reach the
// scripts ahead of the LOSE entry; a close the scripts ask for drops what is
// left. Nothing is delivered until the connection is gone, as when the main
// loop runs slower than the network thread's passes.
TEST_F(ConnectionTest, FramesBeforeThePeerEndsTheConnectionComeBeforeLose) {
    struct Case {
        const char* name;
        const char* end;  // the peer's op, or "" for the scripts' ClearSocketConnect
        bool kept;
    };
    const Case cases[] = {
        {"peer closes", "close", true},
        {"peer resets", "reset", true},
        {"scripts clear the connections", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The monitor and the peer are shared by the cases. Only the delivered list starts afresh;
        // the peer's connection index goes on as 0, 1, 2.
        delivered.clear();
        const int conn = Connect("127.0.0.1", GamePort());
        std::string frames;
        for (uint32_t i = 0; i < 3; ++i) frames += FrameHex(i, 7000 + i, PatternHex(40, uint8_t(i)));
        peer->Call({{"op", "send_raw"}, {"conn", conn}, {"hex", frames}});
        // An RST may overtake what the client's kernel has not yet taken in;
        // the closes are told apart only by what was already received.
        if (std::string(c.end) != "close") {
            // Four entries are the connect's ING and the three frames. None has been delivered
            // yet, since onUpdate has not been called since the connect.
            ASSERT_TRUE(WaitFor([&] { return monitor->PendingEntries() == 4; }));
        }
        if (*c.end) {
            peer->Call({{"op", c.end}, {"conn", conn}});
        } else {
            monitor->ClearSocketConnect();
        }
        // Waiting for the removal before the first update makes the queue outlive its connection,
        // which is the situation under test.
        ASSERT_TRUE(WaitFor([&] { return monitor->SocketCount() == 0; }));
        ASSERT_TRUE(DeliverUntil(c.kept ? 5 : 1));
        // The two extra updates would bring out a late frame or a second LOSE, which the exact key
        // lists below would then reject.
        monitor->onUpdate();
        monitor->onUpdate();
        if (c.kept) {
            ASSERT_EQ(Keys(), (std::vector<int32_t>{CNet::ING, CNet::MSG, CNet::MSG, CNet::MSG, CNet::LOSE}));
            for (uint32_t i = 0; i < 3; ++i) {
                EXPECT_EQ(delivered[1 + i].package->servantname, 7000 + i);
                EXPECT_EQ(Hex(delivered[1 + i].body), PatternHex(40, uint8_t(i)));
            }
        } else {
            // Even the ING is dropped here, because this connection had opened. One that never
            // opened keeps it, as the time-out test shows.
            EXPECT_EQ(Keys(), (std::vector<int32_t>{CNet::LOSE}));
        }
        EXPECT_EQ(delivered.back().body, LoseBody("127.0.0.1", GamePort()));
    }
}

TEST_F(ConnectionTest, PeerResetRaisesLoseOnceAndLogsTheSocketError) {
    NetLogCapture log;
    int c = Connect("127.0.0.1", GamePort());
    // Takes the ING out before the reset, so the next entry can only come from the reset or what
    // follows it.
    ASSERT_TRUE(DeliverUntil(1));
    peer->Call({{"op", "reset"}, {"conn", c}});
    ASSERT_TRUE(DeliverUntil(2));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{CNet::ING, CNet::LOSE}));
    EXPECT_EQ(monitor->SocketCount(), 0u);
    // A reset may surface as an error from a socket call or be found when the pass checks the
    // connection. Which comes first is a matter of timing, so either message will do.
    EXPECT_TRUE(log.Has("CNetMonitor 异常 errcode: ConnectionReset : ") ||
                log.Has("CNetMonitor not connected to the remote server"));
}

TEST_F(ConnectionTest, RefusedConnectRaisesOneLose) {
    const int port = support::HttpPeer::ClosedPort();  // nobody listens there

    // A refused connect may be known before the call returns or only in a later pass. At once, it
    // yields one entry whose body is the number 1; later, the usual ING comes first and a LOSE
    // follows.
    if (!monitor->AddSocketConnect(std::string("127.0.0.1"), port)) {
        ASSERT_TRUE(DeliverUntil(1));
        EXPECT_EQ(delivered[0].body, (std::vector<uint8_t>{1, 0}));
    } else {
        ASSERT_TRUE(DeliverUntil(2));
        EXPECT_EQ(Keys(), (std::vector<int32_t>{CNet::ING, CNet::LOSE}));
    }
    ASSERT_TRUE(WaitFor([&] { return monitor->SocketCount() == 0; }));
    const uint64_t passes = monitor->PassCount();
    ASSERT_TRUE(WaitFor([&] { return monitor->PassCount() >= passes + 3; }));
    // The count is taken here instead of being written out, because the two branches above end
    // with different numbers of entries.
    const size_t n = delivered.size();
    monitor->onUpdate();
    monitor->onUpdate();
    EXPECT_EQ(delivered.size(), n) << "no second LOSE";
}

// The connect progress of a connection that never opened survives its close,
// whoever closes it; nothing is delivered until the close is done, as when the
// main loop runs slower than the network thread's passes.
TEST_F(ConnectionTest, PendingConnectTimesOutThenCloses) {
    CNet::CNetUtil::UseTestClock(0);
    // Calls the monitor directly, as the Connect helper would wait for an accept and an OPENED
    // state that never come on this port.
    ASSERT_TRUE(monitor->AddSocketConnect(std::string("127.0.0.1"), peer->Port("blackhole")));
    // Frames queued while waiting stay queued.
    monitor->SendMessage(1, Body({1}), std::string(), 0);
    // Moving the clock to 5001 passes the connect time-out without a real wait.
    CNet::CNetUtil::AdvanceTestClock(5001);
    ASSERT_TRUE(WaitFor([&] { return monitor->SocketCount() == 0; }));
    ASSERT_TRUE(DeliverUntil(3));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{CNet::ING, CNet::ING, CNet::LOSE}));
    EXPECT_EQ(delivered[0].body, (std::vector<uint8_t>{0, 0}));
    // The second ING reports the time-out with the number 2, ahead of the LOSE for the same
    // connection.
    EXPECT_EQ(delivered[1].body, (std::vector<uint8_t>{2, 0}));
    EXPECT_EQ(delivered[2].body, LoseBody("127.0.0.1", peer->Port("blackhole")));

    delivered.clear();
    ASSERT_TRUE(monitor->AddSocketConnect(std::string("127.0.0.1"), peer->Port("blackhole")));
    // The test clock still stands at 5001 and does not move again, so this connect cannot time out
    // by itself. Only one ING is expected here: there is no time-out to report before the LOSE.
    monitor->ClearSocketConnect();
    ASSERT_TRUE(DeliverUntil(2));
    monitor->onUpdate();
    EXPECT_EQ(Keys(), (std::vector<int32_t>{CNet::ING, CNet::LOSE})) << "the scripts' close keeps it too";
    EXPECT_EQ(delivered[0].body, (std::vector<uint8_t>{0, 0}));
}

TEST_F(ConnectionTest, QuietCloseKeepsTheOtherConnectionsMessages) {
    int a = Connect("127.0.0.1", GamePort());
    int b = Connect("localhost", GamePort());
    ASSERT_TRUE(DeliverUntil(2));
    delivered.clear();
    peer->Call({{"op", "send_raw"}, {"conn", a}, {"hex", FrameHex(1, 1, "aa")}});
    peer->Call({{"op", "send_raw"}, {"conn", b}, {"hex", FrameHex(2, 2, "bb")}});
    // Both frames must be queued before the close. If a's frame were still on its way, its absence
    // later would not show that the close drops queued entries.
    ASSERT_TRUE(WaitFor([&] { return monitor->PendingEntries() == 2; }));

    // Closing needs both a real port and an address; a missing part is not treated as a wildcard.
    // The last of the four calls fails because the connection has already gone.
    EXPECT_FALSE(monitor->CloseSocketByAddr(std::string("127.0.0.1"), 0));
    EXPECT_FALSE(monitor->CloseSocketByAddr(std::nullopt, GamePort()));
    EXPECT_TRUE(monitor->CloseSocketByAddr(std::string("127.0.0.1"), GamePort()));
    EXPECT_FALSE(monitor->CloseSocketByAddr(std::string("127.0.0.1"), GamePort()));
    ASSERT_TRUE(DeliverUntil(1));
    // A further update, so that a LOSE or a leftover frame queued behind b's message would be
    // counted.
    monitor->onUpdate();
    ASSERT_EQ(delivered.size(), 1u) << "no LOSE for a quiet close, and a's frame is dropped";
    EXPECT_EQ(delivered[0].package->servantname, 2u) << "b's frame still reaches the scripts";
    EXPECT_TRUE(peer->Call({{"op", "wait_eof"}, {"conn", a}})["ok"].get<bool>());
}

TEST_F(ConnectionTest, ReleaseClosesEverythingAndStopsTheThread) {
    Connect("127.0.0.1", GamePort());
    Connect("localhost", GamePort());
    ASSERT_TRUE(DeliverUntil(2));
    delivered.clear();
    monitor->EnableHeartBeatsTimer(true);
    // The heartbeat timer is left on deliberately, so that Release has to switch it off as well as
    // end the thread and the connections.
    monitor->Release();
    EXPECT_FALSE(monitor->IsThreadRunning());
    EXPECT_FALSE(monitor->HeartBeatsOn());
    EXPECT_EQ(monitor->SocketCount(), 0u);
    // The LOSE entries wait in the queue after Release. Delivery runs from onUpdate and does not
    // need the network thread, and the entries come in the order the connections were made.
    ASSERT_TRUE(DeliverUntil(2));
    EXPECT_EQ(Keys(), (std::vector<int32_t>{CNet::LOSE, CNet::LOSE}));
    EXPECT_EQ(delivered[0].body, LoseBody("127.0.0.1", GamePort()));
    EXPECT_EQ(delivered[1].body, LoseBody("localhost", GamePort()));

    // Reading the serial does not advance it, so two equal readings around the send show that the
    // message used none.
    const uint32_t serial = monitor->NextSerial();
    monitor->SendMessage(1, Body({1}), std::string(), 0);
    EXPECT_EQ(monitor->NextSerial(), serial) << "no connection, nothing framed";
}

TEST_F(ConnectionTest, LostReachabilityClosesConnectionsEveryFrame) {
    NetLogCapture log;
    Connect("127.0.0.1", GamePort());
    ASSERT_TRUE(DeliverUntil(1));
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    // The second update finds no connection left and still logs the clear, hence the two log lines
    // expected below. The LOSE stays queued in the meantime.
    monitor->onUpdate();
    monitor->onUpdate();
    EXPECT_EQ(monitor->SocketCount(), 0u);
    EXPECT_EQ(log.Count("ClearSocketConnect"), 2u);
    EXPECT_EQ(delivered.size(), 1u) << "nothing is delivered while unreachable";
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(DeliverUntil(2));
    EXPECT_EQ(delivered[1].key, CNet::LOSE);
}

TEST_F(ConnectionTest, BodyLengthAboveTheCapClosesTheConnection) {
    int c = Connect("127.0.0.1", GamePort());
    ASSERT_TRUE(DeliverUntil(1));
    // Sends the header alone, announcing one byte more than the limit. No body follows, so the
    // connection has to be closed on the length itself and not after collecting the data.
    peer->Call(
        {{"op", "send_raw"}, {"conn", c}, {"hex", FrameHex(1, 1000, "", int64_t(CNet::CMsgFrame::MAX_RECV_BODY) + 1)}});
    ASSERT_TRUE(DeliverUntil(2));
    EXPECT_EQ(delivered[1].key, CNet::LOSE);
    EXPECT_EQ(monitor->SocketCount(), 0u);
}

// A receive that cannot queue its frame is logged by the pass; the
// connection stays and its later frames arrive.
TEST_F(ConnectionTest, FrameWithoutAPackageIsLoggedAndTheConnectionStays) {
    NetLogCapture log;
    int c = Connect("127.0.0.1", GamePort());
    ASSERT_TRUE(DeliverUntil(1));
    // The existing pool must go before the size is set to 0; packages it already held could
    // otherwise still serve the next frame.
    CByteBufferPool::ClearInstance();
    CByteBufferPool::POOL_SIZE = 0;  // an empty pool whose refill adds nothing
    peer->Call({{"op", "send_raw"}, {"conn", c}, {"hex", FrameHex(1, 1000, "aa")}});
    // The log line shows that the first frame has been handled. Restoring the pool size earlier
    // could let that frame be queued after all.
    ASSERT_TRUE(WaitFor([&] { return log.Has("  at CSocket::BeginReceiveBuffer on 127.0.0.1 "); }));
    EXPECT_TRUE(log.Has("CByteBufferPool.popDp: "));
    CByteBufferPool::POOL_SIZE = 100;
    peer->Call({{"op", "send_raw"}, {"conn", c}, {"hex", FrameHex(2, 1001, "bb")}});
    ASSERT_TRUE(DeliverUntil(2));
    EXPECT_EQ(delivered[1].key, CNet::MSG);
    // Serial 2 directly follows the ING: the first frame is lost and not tried again, while the
    // stream stays aligned for the next one.
    EXPECT_EQ(delivered[1].package->serialno, 2u);
    EXPECT_EQ(monitor->SocketCount(), 1u);
}

TEST_F(ConnectionTest, SameAddressTwiceIsRefused) {
    Connect("127.0.0.1", GamePort());
    // The second attempt is refused although the first connection is healthy. Address and port
    // together identify a connection, which is why other tests use "localhost" to get a second one
    // to the same server.
    EXPECT_FALSE(monitor->AddSocketConnect(std::string("127.0.0.1"), GamePort()));
    EXPECT_FALSE(monitor->AddSocketConnect(std::string(), GamePort()));
    EXPECT_FALSE(monitor->AddSocketConnect(std::nullopt, GamePort()));
    EXPECT_EQ(monitor->SocketCount(), 1u);
}

TEST_F(ConnectionTest, IPv6OnlyHostConnectsByItsLiteral) {
    int port6 = 0;
    try {
        // The lookup throws when the peer offers no such port, which is taken to mean that the
        // machine has no IPv6 loopback, and the test is skipped.
        port6 = peer->Port("game6");
    } catch (const std::exception&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    auto prev = CNet::CConnectionMonitor::SetResolver([](const std::string&) {
        return std::vector<CNet::CConnectionMonitor::ResolvedAddress>{{AF_INET6, "::1"}, {AF_INET6, "::2"}};
    });
    const bool ok = monitor->AddSocketConnect(std::string("v6only.test"), port6);
    // The resolver is static, so the previous one goes back before the assertion. A failing
    // ASSERT_TRUE returns from the test and would leave the fake in place.
    CNet::CConnectionMonitor::SetResolver(prev);
    ASSERT_TRUE(ok);
    auto s = monitor->GetSocketByAddr(std::string("v6only.test"), port6);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->AddressFamily(), AF_INET6);
    // The socket keeps the name it was asked for and, separately, the literal it connects to.
    // Lookups of an existing connection match either, so the same server cannot be added again
    // under its literal.
    EXPECT_EQ(s->address, "v6only.test");
    EXPECT_EQ(s->addressConnect, "::1");
    EXPECT_EQ(monitor->GetDefaultIp(), "::1");
    EXPECT_FALSE(monitor->AddSocketConnect(std::string("::1"), port6)) << "the literal matches too";
    ASSERT_TRUE(peer->Call({{"op", "wait_conns"}, {"n", 1}})["ok"].get<bool>());
    monitor->SendMessage(3, Body({9}), std::string(), 0);
    // Index 0 is right because this is the peer's first connection; the Connect helper, which
    // tracks indexes, is not used here.
    auto f = Frames(0, 1);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]["body"], "09");
}

TEST_F(ConnectionTest, HostWithBothFamiliesUsesIPv4AndTheName) {
    auto prev = CNet::CConnectionMonitor::SetResolver([](const std::string&) {
        // IPv6 is listed first on purpose: the choice goes by family, not by position in the
        // answer.
        return std::vector<CNet::CConnectionMonitor::ResolvedAddress>{{AF_INET6, "::1"}, {AF_INET, "127.0.0.1"}};
    });
    const bool ok = monitor->AddSocketConnect(std::string("localhost"), GamePort());
    CNet::CConnectionMonitor::SetResolver(prev);
    ASSERT_TRUE(ok);
    auto s = monitor->GetSocketByAddr(std::string("localhost"), GamePort());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->AddressFamily(), AF_INET);
    // With an IPv4 address available the connect uses the host name itself, unlike the IPv6-only
    // case, which uses the resolved literal.
    EXPECT_EQ(s->addressConnect, "localhost");
    ASSERT_TRUE(peer->Call({{"op", "wait_conns"}, {"n", 1}})["ok"].get<bool>());
}

// Resolution answers, as the system resolver could give them, and the
// resolution text that the connect then uses.
TEST(NetMonitorResolution, PrefersIPv4ThenTheFirstIPv6Literal) {
    using R = CNet::CConnectionMonitor::ResolvedAddress;
    struct Case {
        const char* name;
        std::vector<R> answer;
        bool fails;
        std::string expected;
    };
    // The expected text is the address, "&&" and the family. With two IPv6 answers the first is
    // taken; with none, or after a failure, the host name stands in and the family is ipv4.
    const std::vector<Case> cases = {
        {"IPv4 only", {{AF_INET, "10.0.0.1"}}, false, "10.0.0.1&&ipv4"},
        {"IPv6 before IPv4", {{AF_INET6, "fd00::1"}, {AF_INET, "10.0.0.2"}}, false, "10.0.0.2&&ipv4"},
        {"IPv6 only", {{AF_INET6, "fd00::1"}, {AF_INET6, "fd00::2"}}, false, "fd00::1&&ipv6"},
        {"nothing found", {}, false, "game.test&&ipv4"},
        {"resolver failure", {}, true, "game.test&&ipv4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetLogCapture log;
        // The lambda holds a reference to the current case, so it must be replaced before the loop
        // moves on.
        auto prev = CNet::CConnectionMonitor::SetResolver([&c](const std::string& host) {
            EXPECT_EQ(host, "game.test");
            if (c.fails) throw CNet::CSocketException({11001, "HostNotFound", "no such host"});
            return c.answer;
        });
        EXPECT_EQ(CNet::CConnectionMonitor::GetIPv6("game.test", "8001"), c.expected);
        CNet::CConnectionMonitor::SetResolver(prev);
        // An empty answer and a resolver failure return the same text. The log line is what tells
        // them apart, so it must appear for the failure and be absent in the other cases.
        EXPECT_EQ(log.Has("[ socket network ] error , GetIPAddress error: no such host"), c.fails);
    }
}

}  // namespace
