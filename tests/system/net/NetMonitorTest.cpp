// The game-side CNetMonitor with a running Lua state: delivery to the
// scripts' HandleSocketData, the script exports, the attack and move layouts
// on the wire, Release followed by a new instance, and GetHtml against the
// HTTP test peer.

#include "ConnectionFixture.h"

#include "engine/Time.h"
#include "support/HttpPeer.h"
#include "system/lua/LuaManagerFixture.h"
#include "system/net/CByteBufferPool.h"
#include "system/net/CByteBufferPool_lua.h"
#include "system/net/CByteBuffer_lua.h"
#include "system/net/CDataPackage_lua.h"
#include "system/net/CNetMonitor.h"
#include "system/net/CNetMonitor_lua.h"

#include <chrono>
#include <thread>

using nettest::WaitFor;
using nlohmann::json;

namespace {

// Records every HandleSocketData and HandleEvent call as text, and hands
// each package back to the pool as the scripts must.
const char* kMain = R"(
trace = ""
events = ""
function HandleSocketData(key, pkg)
  if key == 101 then
    trace = trace .. "101:" .. pkg.servantname .. ":" .. pkg.serialno .. ":" .. pkg.size .. ":" .. pkg:ReadBytes(pkg.size) .. ";"
  elseif key == 102 then
    trace = trace .. "102:" .. pkg:ReadUShort() .. ":" .. pkg:ReadString() .. ":" .. pkg:ReadInt() .. ";"
  else
    trace = trace .. key .. ":" .. pkg:ReadUShort() .. ";"
  end
  CByteBufferPool.getInstance():pushDp(pkg)
end
function HandleEvent(id, arg)
  events = events .. id .. "=" .. tostring(arg) .. ";"
end
function main() end
)";

// Fixture with the net classes exported to Lua and the recording script loaded. Tests act on the
// monitor from C++ or from script text, then read the outcome from the Lua globals trace and
// events.
class NetMonitorTest : public LuaManagerFixture {
protected:
    void SetUp() override {
        LuaManagerFixture::SetUp();
        // The export list and the main script are set up before Build, because every test here
        // needs both the classes and HandleSocketData in the finished state.
        services.bindList = [] {
            return script::BindList{{"CLuaManager", &RegisterCLuaManager},
                                    {"CByteBuffer", &RegisterCByteBuffer},
                                    {"CDataPackage", &RegisterCDataPackage},
                                    {"CByteBufferPool", &RegisterCByteBufferPool},
                                    {"CNetMonitor", &RegisterCNetMonitor}};
        };
        WriteScript("main", kMain);
        ASSERT_TRUE(Build());
    }
    void TearDown() override { LuaManagerFixture::TearDown(); }

    // Runs a chunk of Lua and returns an empty string on success, otherwise the Lua error text.
    // Comparing the result with "" therefore makes a failed assert inside the chunk print its own
    // message in the test report.
    std::string Run(const std::string& code) {
        lua_State* L = mgr->m_LuaState;
        if (luaL_dostring(L, code.c_str()) != 0) {
            // The text is copied before the pop, since the pointer belongs to a value that Lua may
            // collect once it is off the stack.
            std::string e = lua_tostring(L, -1);
            lua_pop(L, 1);
            return e;
        }
        return {};
    }

    // Frames as the per-frame driver runs them (the monitor first, the Lua
    // manager's events late), a little real time apart for the network.
    bool FramesUntil(const std::function<bool()>& pred, engine::Ref<CNetMonitor> driverMonitor = {},
                     std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        // The predicate is checked before the first frame, so a condition that already holds costs
        // no frame. The deadline is looked at only after a failed check.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Without a fixed driver the global is read again in each round, so a new instance is
            // picked up as soon as it exists. A driver that is passed in keeps being ticked even
            // after its Release.
            auto m = driverMonitor ? driverMonitor : CNetMonitor::g_instance;
            if (m) m->onUpdate();
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Matches anywhere in the trace, which is enough to wait on. The tests compare the whole trace
    // afterwards, so that extra or reordered entries are caught too.
    bool TraceHas(const std::string& s) { return GlobalText("trace").find(s) != std::string::npos; }
};

TEST_F(NetMonitorTest, GetInstanceMakesOneMonitorWithOneThread) {
    auto a = CNetMonitor::getInstance();
    auto b = CNetMonitor::getInstance();
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_TRUE(a->IsThreadRunning());
    // Equal pointers would not reveal a second component left on the game object, so the
    // components are counted as well.
    EXPECT_EQ(a->GetGameObject()->GetComponents<CNetMonitor>().size(), 1u);
    EXPECT_EQ(Run("assert(CNetMonitor.getInstance() == CNetMonitor.g_instance)"), "");
}

TEST_F(NetMonitorTest, ScriptsConnectSendAndReceiveThroughHandleSocketData) {
    support::PeerProcess peer("game_server_peer.py");
    const int port = peer.Port("game");
    // The two sends use the two call forms, one with an empty address and port 0 and one without
    // either. Both are expected on the only connection. Port 1 was never connected, so its lookup
    // has to give nil.
    ASSERT_EQ(Run("m = CNetMonitor.getInstance()\n"
                  "assert(m:AddSocketConnect('127.0.0.1', " +
                  std::to_string(port) +
                  "))\n"
                  "assert(m:GetSocketByAddr('127.0.0.1', " +
                  std::to_string(port) +
                  "))\n"
                  "assert(m:GetSocketByAddr('127.0.0.1', 1) == nil)\n"
                  "local b = CByteBuffer()\n"
                  "b:WriteInt(7)\n"
                  "m:SendMessage(1000, b, '', 0)\n"
                  "m:SendMessage(1001, b)\n"),
              "");
    auto r = peer.Call({{"op", "frames"}, {"conn", 0}, {"n", 2}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    // WriteInt(7) goes out low byte first as 07 00 00 00, hence length 4 and a byte sum of 7.
    EXPECT_EQ(r["frames"][0], (json{{"serial", 0}, {"id", 1000}, {"len", 4}, {"sum", 7}, {"body", "07000000"}}));
    EXPECT_EQ(r["frames"][1]["serial"], 1);

    peer.Call({{"op", "send"}, {"conn", 0}, {"frames", {{{"serial", 9}, {"id", 2000}, {"body", "6869"}}}}});
    ASSERT_TRUE(FramesUntil([&] { return TraceHas("101:"); }));
    // 100:0 is the connect entry. The data frame shows as key, id, serial, size and body, where
    // the hex 6869 is the text "hi" and its size is 2.
    EXPECT_EQ(GlobalText("trace"), "100:0;101:2000:9:2:hi;");

    peer.Call({{"op", "close"}, {"conn", 0}});
    ASSERT_TRUE(FramesUntil([&] { return TraceHas("102:"); }));
    // After the peer closes, the package for key 102 reads as a ushort 1, the address string and
    // the port as an int, in that order.
    EXPECT_EQ(GlobalText("trace"), "100:0;101:2000:9:2:hi;102:1:127.0.0.1:" + std::to_string(port) + ";");
}

TEST_F(NetMonitorTest, AttackAndMoveBodiesOnTheWire) {
    support::PeerProcess peer("game_server_peer.py");
    const int port = peer.Port("game");
    ASSERT_EQ(Run("m = CNetMonitor.getInstance()\n"
                  "assert(m:AddSocketConnect('127.0.0.1', " +
                  std::to_string(port) +
                  "))\n"
                  "m:SendAttack(3000, CByteBuffer(), '', 0, 2, 7, 1001, 90, 1200, 0, 3400, 5)\n"
                  "local b = CByteBuffer()\n"
                  "b:WriteByte(1) b:WriteByte(2) b:WriteByte(3)\n"
                  "m:SendMove(3001, b, '127.0.0.1', " +
                  std::to_string(port) + ", 4, 1, 2, 3, 65536)\n"),
              "");
    auto r = peer.Call({{"op", "frames"}, {"conn", 0}, {"n", 2}});
    ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
    // The values after the port are written as one byte, two ints, four ushorts and an int: 1 + 4
    // + 4 + 8 + 4 = 21 bytes. For example 1001 becomes e9030000 and 3400, which is 0x0d48, becomes
    // 480d.
    EXPECT_EQ(r["frames"][0]["len"], 21);
    EXPECT_EQ(r["frames"][0]["body"],
              "02"
              "07000000"
              "e9030000"
              "5a00"
              "b004"
              "0000"
              "480d"
              "05000000");
    // The move fields go behind what the script had already written: 3 bytes, then 1 + 2 + 2 + 2 +
    // 4, which makes 14. The value 65536 does not fit into 16 bits, so 00000100 proves the last
    // field to be four bytes wide.
    EXPECT_EQ(r["frames"][1]["len"], 14);
    EXPECT_EQ(r["frames"][1]["body"],
              "010203"
              "04"
              "0100"
              "0200"
              "0300"
              "00000100");
}

TEST_F(NetMonitorTest, AfterReleaseTheKeptDriverDeliversTheNewInstancesMessages) {
    support::PeerProcess peer("game_server_peer.py");
    const int port = peer.Port("game");
    auto old = CNetMonitor::getInstance();  // what the per-frame driver keeps
    ASSERT_TRUE(old->AddSocketConnect(std::string("127.0.0.1"), port));
    // The connect entry is delivered before the release, so that what the old monitor still has to
    // deliver afterwards is its LOSE entry alone.
    ASSERT_TRUE(FramesUntil([&] { return TraceHas("100:0;"); }, old));

    ASSERT_EQ(Run("CNetMonitor.getInstance():Release()\n"
                  "assert(CNetMonitor.g_instance == nil)\n"
                  "m = CNetMonitor.getInstance()\n"
                  "assert(m:AddSocketConnect('localhost', " +
                  std::to_string(port) + "))\n"),
              "");
    auto fresh = CNetMonitor::getInstance();
    // The held reference keeps the old object alive, so its address cannot be reused and the
    // comparison means something.
    EXPECT_NE(fresh.get(), old.get());
    EXPECT_FALSE(old->IsThreadRunning());
    EXPECT_TRUE(fresh->IsThreadRunning());
    // Connection index 1 exists only once the peer has accepted the second connection, so the send
    // has to wait for that.
    ASSERT_TRUE(peer.Call({{"op", "wait_conns"}, {"n", 2}})["ok"].get<bool>());
    peer.Call({{"op", "send"}, {"conn", 1}, {"frames", {{{"serial", 1}, {"id", 77}, {"body", "21"}}}}});

    // Only the old instance is ticked, as by a driver that kept it.
    ASSERT_TRUE(FramesUntil([&] { return TraceHas("101:77"); }, old));
    // The old connection's 102 comes before the new connection's 100. The body 21 is the single
    // character "!", hence size 1.
    EXPECT_EQ(GlobalText("trace"), "100:0;102:1:127.0.0.1:" + std::to_string(port) + ";100:0;101:77:1:1:!;");
}

// The released monitor's delivery turns its own queues over while the new
// instance is already receiving: the new instance's entries must still reach
// the scripts in the order they arrived.
TEST_F(NetMonitorTest, NewInstancesEntriesStayInOrderWhileTheReleasedOneDrains) {
    support::PeerProcess peer("game_server_peer.py");
    const int port = peer.Port("game");
    auto old = CNetMonitor::getInstance();
    ASSERT_TRUE(old->AddSocketConnect(std::string("127.0.0.1"), port));
    ASSERT_TRUE(FramesUntil([&] { return TraceHas("100:0;"); }, old));

    ASSERT_EQ(Run("CNetMonitor.getInstance():Release()\n"
                  "m = CNetMonitor.getInstance()\n"
                  "assert(m:AddSocketConnect('localhost', " +
                  std::to_string(port) + "))\n"),
              "");
    auto fresh = CNetMonitor::getInstance();
    ASSERT_TRUE(peer.Call({{"op", "wait_conns"}, {"n", 2}})["ok"].get<bool>());
    ASSERT_EQ(fresh->PendingEntries(), 1u) << "the new connect's (100, 0)";

    // One frame of the kept driver: the old monitor is still draining (its
    // LOSE entry), so the new one is not read yet.
    old->onUpdate();
    Frame();
    // The LOSE entry is still counted after one update, which leaves a window for the new instance
    // to receive while the old one drains.
    EXPECT_EQ(old->PendingEntries(), 1u);
    // A data frame for the new instance arrives after that frame.
    peer.Call({{"op", "send"}, {"conn", 1}, {"frames", {{{"serial", 1}, {"id", 77}, {"body", "21"}}}}});
    // The frame arrives on the network thread, so its entry has to be waited for. Two entries
    // means the connect and the data are both undelivered, which is the state whose order is at
    // stake.
    ASSERT_TRUE(WaitFor([&] { return fresh->PendingEntries() == 2; }));

    ASSERT_TRUE(FramesUntil([&] { return TraceHas("101:77"); }, old));
    // Had the new instance's queues been turned over too early, 101:77 could have come ahead of
    // the second 100:0.
    EXPECT_EQ(GlobalText("trace"), "100:0;102:1:127.0.0.1:" + std::to_string(port) + ";100:0;101:77:1:1:!;");
}

TEST_F(NetMonitorTest, GetHtmlDeliversBodiesOfErrorStatusesAndGivesUpOnAClosedPort) {
    support::HttpPeer http;
    ASSERT_TRUE(http.Ok());
    http.Route("/missing", json::array({{{"status", 404}, {"body", "no such page"}}}));
    http.Route("/broken", json::array({{{"status", 500}, {"body", "server said no"}}}));
    auto m = CNetMonitor::getInstance();
    m->GetHtml("E404", http.Url("/missing"), 3);
    // Each answer is awaited before the next request starts, which makes the order of the events
    // text predictable.
    ASSERT_TRUE(FramesUntil([&] { return GlobalText("events").find("E404") != std::string::npos; }));
    m->GetHtml("E500", http.Url("/broken"), 3);
    ASSERT_TRUE(FramesUntil([&] { return GlobalText("events").find("E500") != std::string::npos; }));
    EXPECT_EQ(GlobalText("events"), "E404=no such page;E500=server said no;");
    EXPECT_EQ(http.RequestsFor("/missing").size(), 1u) << "an error status is an answer, not retried";

    const int closed = support::HttpPeer::ClosedPort();
    m->GetHtml("ENONE", "http://127.0.0.1:" + std::to_string(closed) + "/x", 3);
    m->GetHtml("ZERO", http.Url("/missing"), 0);
    const float start = engine::Time::GetTime();
    ASSERT_TRUE(FramesUntil([&] { return GlobalText("events").find("ENONE") != std::string::npos; }));
    EXPECT_GE(engine::Time::GetTime() - start, 2.0f) << "two waits of 1 second between three attempts";
    // One line for each of the three attempts on the closed port. The 404 and 500 answers add
    // none, as they count as delivered.
    EXPECT_EQ(log.Count("SendHttp Error:"), 3);
    // When no server answers at all, the event still fires once, after the last attempt, with the
    // fixed text NOT_FOUND_404 in place of a body.
    EXPECT_EQ(GlobalText("events"), "E404=no such page;E500=server said no;ENONE=NOT_FOUND_404;");
    // A few more frames give a wrongly started ZERO request the chance to show up before its
    // absence is checked.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(GlobalText("events").find("ZERO"), std::string::npos) << "tries 0 does nothing";
    EXPECT_EQ(http.RequestsFor("/missing").size(), 1u);
}

}  // namespace
