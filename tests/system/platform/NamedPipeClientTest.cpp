/*
 * Runs a real client against a Python peer in a separate process and checks both directions of the
 * link, the handling of damaged frames, and loss or absence of the other side. The peer is started
 * with the socket path, key and mask the client will use, and is then told what to send through
 * JSON calls. Incoming traffic surfaces when UpdateMsg is called, so the tests poll and then read
 * what the shared recorder has collected.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/EngineHarness.h"
#include "support/PeerProcess.h"
#include "system/platform/NamedPipeClient.h"

using XoGameMsg::NamedPipeClient;

namespace {

constexpr const char* kKey = "K3Y0HALLPIPE2024ABCD";  // 20 characters, the cipher takes 16
constexpr uint32_t kMask = 0x5A5AA5A5;
constexpr const char* kGreeting = "XOGAMEHELLO!";

struct Recorder : XoGameMsg::INamedPipeClientCallBack {
    std::vector<std::pair<int32_t, std::string>> messages;
    int broken = 0;
    void OnReceiveMsg(int32_t cmd, const std::vector<uint8_t>& data) override {
        messages.emplace_back(cmd, std::string(data.begin(), data.end()));
    }
    void OnConnectionBroken(NamedPipeClient&) override { ++broken; }
};

// Bytes go through unsigned char because a signed one of 0x80 or above would give a negative table
// index; 'l' (0x6c) becomes "6c".
std::string Hex(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

class NamedPipeClientTest : public support::EngineHarness {
protected:
    NamedPipeClient::Settings Settings(int ioMs = 5000) { return {kKey, kMask, kGreeting, writable.Path(), ioMs}; }
    // The probe is never connected; it just works out the socket path, which matches the later
    // client's because both use the same Settings folder.
    std::unique_ptr<support::PeerProcess> StartPeer(const std::string& name) {
        NamedPipeClient probe(rec, Settings());
        return std::make_unique<support::PeerProcess>(
            "pipe_peer.py", std::vector<std::string>{probe.SocketPath(name), kKey, std::to_string(kMask)});
    }
    // Polls until a message or a break arrives (the peer sends from another process).
    void PollUntilEvent(NamedPipeClient& client) {
        for (int i = 0; i < 2000 && rec.messages.empty() && rec.broken == 0; ++i) {
            client.UpdateMsg();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    Recorder rec;
};

}  // namespace

TEST_F(NamedPipeClientTest, GreetsThenExchangesMessagesBothWays) {
    auto peer = StartPeer("7");
    NamedPipeClient client(rec, Settings());
    client.UpdateMsg();  // before Connect: nothing happens
    EXPECT_EQ(rec.broken, 0);
    ASSERT_TRUE(client.Connect("7", 2000));
    EXPECT_EQ(client.GetPipeName(), "\\\\.\\PIPE\\XOGAME7");

    client.SendMsg(1001, {'l', 'o', 'g', 'i', 'n'});
    client.SendMsg(-5, {});
    nlohmann::json got;
    // The peer reads in its own time, so an early answer may hold fewer than two messages; ask
    // again for up to 500 rounds.
    for (int i = 0; i < 500; ++i) {
        got = peer->Call({{"op", "received"}});
        if (got["messages"].size() == 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(got["greeting"], Hex(kGreeting));
    ASSERT_EQ(got["messages"].size(), 2u);
    EXPECT_EQ(got["messages"][0]["cmd"], 1001);
    EXPECT_EQ(got["messages"][0]["data"], Hex("login"));
    EXPECT_EQ(got["messages"][0]["trailer"], "00000000");
    EXPECT_EQ(got["messages"][1]["cmd"], -5);
    EXPECT_TRUE(got["errors"].empty());

    // Check word as the mask gives it, and 0, are both accepted.
    for (const char* fault : {"none", "check0"}) {
        rec.messages.clear();
        peer->Call({{"op", "send"}, {"cmd", 42}, {"data", Hex("大厅")}, {"fault", fault}});
        PollUntilEvent(client);
        ASSERT_EQ(rec.messages.size(), 1u) << fault << log.Dump();
        EXPECT_EQ(rec.messages[0], std::make_pair(int32_t(42), std::string("大厅")));
    }
    // An empty payload still makes a 16-byte body (the smallest allowed).
    rec.messages.clear();
    peer->Call({{"op", "send"}, {"cmd", 3}, {"data", ""}});
    PollUntilEvent(client);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].second, "");
    EXPECT_EQ(rec.broken, 0);

    client.Disconnect();
    // A deliberate Disconnect also reports a break, but just once: the second call leaves the
    // count at 1.
    EXPECT_EQ(rec.broken, 1);
    EXPECT_FALSE(client.IsConnected());
    client.Disconnect();
    EXPECT_EQ(rec.broken, 1);
}

TEST_F(NamedPipeClientTest, BadFramesBreakTheLinkWithOneErrorLine) {
    struct Case {
        const char* fault;
        const char* text;
    };
    const Case cases[] = {
        {"bad_check", "接收到的加密数据错误！"},
        {"short", "接收到的加密数据错误！"},
        {"long", "接收到的加密数据错误！"},
        {"bad_tail", "tail is not filled correct."},
        {"big_d", "解密后的数据格式错误！"},
        {"mid", "接收数据长度有误"},
        {"head_only", "接收数据超时(WaitForSingleObject), rt=258"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        rec = {};
        auto peer = StartPeer(c.fault);
        // The 200 ms I/O limit lets the head_only case, where the rest of the frame stays away,
        // time out quickly instead of after 5 seconds.
        NamedPipeClient client(rec, Settings(200));
        ASSERT_TRUE(client.Connect(c.fault, 2000));
        // Clearing after Connect makes the count of one error line cover the bad frame alone.
        log.Clear();
        peer->Call({{"op", "send"}, {"cmd", 9}, {"data", Hex("payload")}, {"fault", c.fault}});
        PollUntilEvent(client);
        EXPECT_TRUE(rec.messages.empty());
        EXPECT_EQ(rec.broken, 1);
        EXPECT_FALSE(client.IsConnected());
        EXPECT_EQ(log.Count(engine::LogType::Error), 1) << log.Dump();
        EXPECT_TRUE(log.Contains(c.text)) << log.Dump();
        client.UpdateMsg();  // stays quiet once broken
        EXPECT_EQ(rec.broken, 1);
    }
}

TEST_F(NamedPipeClientTest, HallClosingAndNoHallAreReported) {
    {
        auto peer = StartPeer("c");
        NamedPipeClient client(rec, Settings());
        ASSERT_TRUE(client.Connect("c", 2000));
        peer->Call({{"op", "close"}});
        PollUntilEvent(client);
        EXPECT_EQ(rec.broken, 1);
        EXPECT_TRUE(log.Contains("管道由大厅侧断开")) << log.Dump();
    }
    rec = {};
    log.Clear();
    NamedPipeClient client(rec, Settings());
    EXPECT_FALSE(client.Connect("nobody", 50));
    EXPECT_TRUE(log.Contains("管道连接失败"));
    EXPECT_EQ(rec.broken, 0);  // never connected, so nothing broke
    // A name that would leave the folder is refused.
    EXPECT_FALSE(client.Connect("../x", 50));
}
