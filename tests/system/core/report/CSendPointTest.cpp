/*
 * Checks that start-up points are reported as HTTP requests to a local peer and marked in the
 * local settings so that they are not sent twice. The fixture ships settings whose test_host is
 * the peer's address, then fixes the device id and channel that go into the query. SendPointData
 * only begins the work; the requests move on as frames run. The tests therefore run frames until
 * the peer has its records and nothing is in flight, and only then count.
 */
#include "engine/GameObject.h"
#include "support/HttpPeer.h"
#include "system/core/scene/DriverHost.h"
#include "system/core/settings/SettingsFixture.h"

using namespace settingstest;
using nlohmann::json;
using nlohmann::ordered_json;
using support::HttpPeer;

namespace {

const char* kStep = "/zt/logClient/step";

class CSendPointTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_TRUE(peer.Ok());
        // The settings have to be shipped before Init, which reads them; the peer's port is known
        // only once the peer is running.
        Ship(ordered_json{
            {"bigVersion", 1}, {"bundleVersionCode", 1}, {"packgeType", 1}, {"test_host", peer.HostPort()}});
        GameData::getInstance()->Init();
        services.deviceID = ([] { return "dev-1"; });
        services.channel = ([] { return "ch"; });
    }
    // Frames until the peer saw n step requests and no request is in flight.
    bool Settle(size_t n) {
        return FramesUntil(
            [&] { return peer.RequestsFor(kStep).size() >= n && engine::WebRequest::ActiveCount() == 0; });
    }
    HttpPeer peer;
};

}  // namespace

TEST_F(CSendPointTest, PointSentOncePerDeviceWithItsQuery) {
    peer.Route(kStep, json{{"body", "ok"}});
    CSendPoint::SendPointData(CSendPoint::START_GAME);
    // The mark is saved before anything is sent.
    EXPECT_EQ(GameData::getInstance()->GetLocalValue("dev-1_step_10"), "10");
    // The first request has not been answered yet, but the mark is already there, so this call
    // sends nothing.
    CSendPoint::SendPointData(CSendPoint::START_GAME);
    ASSERT_TRUE(Settle(1));
    Frames(5);
    auto recs = peer.RequestsFor(kStep);
    ASSERT_EQ(recs.size(), 1u);
    auto q = recs[0]["query_pairs"];
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0], json::array({"device_id", "dev-1"}));
    EXPECT_EQ(q[1], json::array({"chid", "ch"}));
    EXPECT_EQ(q[2], json::array({"step", "10"}));
    // For the last pair only the name is checked, not the value.
    EXPECT_EQ(q[3][0], "tid");
    EXPECT_EQ(CSendPoint::m_deviceID, "dev-1");
}

TEST_F(CSendPointTest, SecondAttemptOnlyAfterANetworkFailure) {
    // Dropped connection, then an answer: two requests.
    peer.Route(kStep, json::array({json{{"close", true}}, json{{"body", "ok"}}}));
    CSendPoint::SendPointData(CSendPoint::INIT_SDK);
    ASSERT_TRUE(Settle(2));
    Frames(5);
    EXPECT_EQ(peer.RequestsFor(kStep).size(), 2u);

    // An HTTP error status counts as sent: one request.
    peer.Clear();
    peer.Route(kStep, json{{"status", 404}, {"body", "no"}});
    // Each part uses a different point, because one that has been marked would not be sent again.
    CSendPoint::SendPointData(CSendPoint::INIT_SDK_SUCC);
    ASSERT_TRUE(Settle(1));
    Frames(5);
    EXPECT_EQ(peer.RequestsFor(kStep).size(), 1u);

    // Two network failures lose the point; its mark stays.
    peer.Clear();
    // A single answer serves all requests, so the second attempt fails as well. A third would
    // raise the count of 2 during the extra frames.
    peer.Route(kStep, json{{"close", true}});
    CSendPoint::SendPointData(CSendPoint::LUA_SUCC);
    ASSERT_TRUE(Settle(2));
    Frames(5);
    EXPECT_EQ(peer.RequestsFor(kStep).size(), 2u);
    EXPECT_EQ(GameData::getInstance()->GetLocalValue("dev-1_step_40"), "40");
}

TEST_F(CSendPointTest, RefusedConnectionTriesTwice) {
    // Points the reports to a port where nothing listens. The peer never sees these attempts, so
    // they are counted on the client's side.
    GameData::getInstance()->Save("test_host", "127.0.0.1:" + std::to_string(HttpPeer::ClosedPort()));
    // The counter is not reset between tests, hence the difference.
    uint64_t before = engine::WebRequest::StartedCount();
    CSendPoint::SendPointData(CSendPoint::CHECK_HOTFIX);
    ASSERT_TRUE(FramesUntil([&] { return engine::WebRequest::ActiveCount() == 0; }));
    Frames(5);
    EXPECT_EQ(engine::WebRequest::StartedCount() - before, 2u);
    EXPECT_TRUE(peer.RequestsFor(kStep).empty());
}

TEST_F(CSendPointTest, ReplacedSettingsSendEveryPointAgain) {
    peer.Route(kStep, json{{"body", "ok"}});
    CSendPoint::SendPointData(CSendPoint::START_GAME);
    ASSERT_TRUE(Settle(1));
    // Next start: the mark is in the local file, not in the shipped settings.
    GameData::ResetForTests();
    GameData::getInstance()->Init();
    CSendPoint::SendPointData(CSendPoint::START_GAME);
    // Replacing the local settings with the shipped ones removes the mark. Of the three calls in
    // this test the first and the last send, which makes two requests.
    GameData::getInstance()->ReplaceSourceToLocal();
    CSendPoint::SendPointData(CSendPoint::START_GAME);
    ASSERT_TRUE(Settle(2));
    Frames(5);
    EXPECT_EQ(peer.RequestsFor(kStep).size(), 2u);
}

// Stands in for the start-up driver, which registers itself the same way.
class PointHost : public engine::SwitchableComponent {};

TEST_F(CSendPointTest, HostedByTheStartUpDriver) {
    peer.Route(kStep, json{{"body", "ok"}});
    auto cam = engine::GameObject::Create("Main Camera");
    struct Driver final : DriverHost {
        engine::Ref<PointHost> host;
        int asked = 0;
        engine::SwitchableComponent* GetDriver() override {
            ++asked;
            return host.get();
        }
    } driver;
    driver.host = cam->AddComponent<PointHost>();
    // Install returns the host that was there before; it is put back at the end because driver
    // lives only inside this test.
    DriverHost* before = DriverHost::Install(&driver);
    CSendPoint::SendPointData(CSendPoint::CHECK_HOTFIX_SUCC);
    // The driver is asked during the call itself, once, before any frame has run.
    EXPECT_EQ(driver.asked, 1);
    ASSERT_TRUE(Settle(1));
    DriverHost::Install(before);
}
