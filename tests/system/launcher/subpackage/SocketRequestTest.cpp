// The socket file request against tests/peers/socket_file_peer.py, a raw
// TCP peer that splits headers, leaves out Content-Length, closes early and
// answers slowly.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/WebRequest.h"
#include "support/SystemState.h"
#include "support/PeerProcess.h"
#include "system/launcher/subpackage/CSubPackagePackage.h"
#include "system/launcher/subpackage/CSubPackageRequest.h"

namespace {

// Runs socket downloads of CSubPackageRequest over loopback and checks what each one leaves
// behind. Fetch starts the download task on the engine, steps frames until the callback comes and
// then checks that loading has ended; the tests read body, error and url from the request
// afterwards. Ask goes to the same peer through a separate engine::WebRequest, so the peer's own
// record of what it received can be read while the tested request is still busy. Tests that must
// act in mid-transfer start the task themselves, because Fetch returns only after stepping.
class SocketRequestTest : public support::SystemHarness {
protected:
    void SetUp() override {
        support::EngineHarness::SetUp();
        log.SetQuiet(true);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    std::string Ask(const std::string& path) {
        engine::Ref<engine::WebRequest> r = engine::WebRequest::Get(Url(path));
        r->SendBlocking();
        return r->GetText();
    }
    // Runs one request to its callback; false when the callback never came.
    bool Fetch(CSubPackageRequest& req, const std::string& path) {
        // The callback argument is 1, so the sum counts the calls; the check for at most 1 below
        // catches a callback that ran twice.
        int called = 0;
        engine::Engine::Instance().StartTask(req.RequestDownload(
            Url(path), [&called](const script::Value& v) { called += static_cast<int>(v.AsInteger()); }, 1));
        const bool ok = StepUntilReal([&] { return called > 0; });
        EXPECT_LE(called, 1);
        EXPECT_FALSE(req.isLoading());
        return ok;
    }
    // Byte i must be i % 251. As 251 does not divide the usual block sizes, a lost or repeated
    // block shifts the pattern: after 1024 missing bytes the next value is off by 20. An empty
    // vector passes, so callers check the length as well.
    static bool IsPattern(const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != i % 251) return false;
        return true;
    }

    support::PeerProcess peer{"socket_file_peer.py"};
    // Has to stay declared after peer: members are initialised in declaration order, and this one
    // asks the peer for its port.
    int port = peer.Port("raw");
};

TEST_F(SocketRequestTest, AnswersEndInTheBodyOrAnError) {
    struct Case {
        const char* path;
        int length;         // -1: an error is expected
        const char* error;  // part of the error text
    } cases[] = {
        {"/ok/1000", 1000, ""},
        {"/ok/0", 0, ""},
        {"/split/3000", 3000, ""},
        {"/lower/500", 500, ""},
        {"/nolength/700", 700, ""},
        {"/close/10", 10, ""},
        {"/slow/640", 640, ""},
        {"/ok/2000000", 2000000, ""},
        {"/early/1000", -1, "CSubPackageSocket Error ReceiveCallback rsize <= 0"},
        {"/status/404", -1, "CSubPackageSocket Error Status : HTTP/1.1 404"},
        {"/status/500", -1, "CSubPackageSocket Error Status : HTTP/1.1 500"},
        {"/garbage", -1, "CSubPackageSocket Error Status : SOMETHING ELSE"},
        {"/chunked", -1, "Transfer-Encoding not supported"},
        {"/huge", -1, "above 52428800"},
        {"/flood", -1, "header larger than 1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh object for each path, so an error or a closed connection from one case cannot
        // affect the next.
        CSubPackageRequest req("127.0.0.1", port);
        ASSERT_TRUE(Fetch(req, c.path));
        if (c.length >= 0) {
            EXPECT_TRUE(req.isDone());
            EXPECT_EQ(req.error(), "");
            EXPECT_EQ(req.fileLength(), c.length);
            const std::vector<uint8_t> bytes = req.bytes();
            EXPECT_EQ(bytes.size(), static_cast<size_t>(c.length));
            EXPECT_TRUE(IsPattern(bytes));
        } else {
            EXPECT_FALSE(req.isDone());
            EXPECT_NE(req.error().find(c.error), std::string::npos) << req.error();
            EXPECT_TRUE(req.bytes().empty());
        }
    }
}

TEST_F(SocketRequestTest, RequestLineCarriesTheUrlAndTheHost) {
    // One object serves all four downloads, so /ok/30 succeeds only if the request can connect
    // again after the peer closed on /close/5.
    CSubPackageRequest req("127.0.0.1", port);
    // Kept connection, one closed by the server, then kept again.
    for (const char* path : {"/ok/10", "/ok/20", "/close/5", "/ok/30"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(Fetch(req, path));
        EXPECT_TRUE(req.isDone());
    }
    const std::string seen = Ask("/requests");
    const std::string host = "127.0.0.1:" + std::to_string(port);
    EXPECT_NE(seen.find("GET " + Url("/ok/10") + " HTTP/1.1 | Host: " + host), std::string::npos) << seen;
    // The Host value, port 81 included, comes from the URL; the second argument "x" appears
    // nowhere in the result.
    EXPECT_EQ(CSubPackageRequest::BuildRequest("http://cdn.example:81/a/b.ab?r=1", "x"),
              "GET http://cdn.example:81/a/b.ab?r=1 HTTP/1.1\r\nHost: cdn.example:81\r\n\r\n");
}

TEST_F(SocketRequestTest, EveryRequestReachesItsCallback) {
    // A stalled answer ends at the time-out, with an error.
    {
        CSubPackageRequest req("127.0.0.1", port);
        req.timeoutMs = 200;
        ASSERT_TRUE(Fetch(req, "/stall"));
        EXPECT_NE(req.error().find("RequestDownload timeout"), std::string::npos) << req.error();
        EXPECT_TRUE(log.Contains("RequestDownload timeout url=" + Url("/stall")));
        EXPECT_EQ(req.url(), "");
    }
    // A server that refuses the connection.
    {
        // The port is left at 0 so the system picks a free one, and getsockname reads it back.
        // Keeping the socket bound reserves that port while connections to it are refused.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);  // bound, never listening
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        CSubPackageRequest req("127.0.0.1", ntohs(a.sin_port));
        // Fetch builds the URL with the peer's port, yet the connect must fail: the connection
        // goes to the address given to the constructor, not to the one in the URL.
        ASSERT_TRUE(Fetch(req, "/ok/1"));
        EXPECT_NE(req.error().find("CSubPackageSocket Error Connect"), std::string::npos) << req.error();
        ::close(fd);
    }
    // Pause cancels the transfer; the task still ends.
    {
        CSubPackageRequest req("127.0.0.1", port);
        bool called = false;
        engine::Engine::Instance().StartTask(
            req.RequestDownload(Url("/stall"), [&](const script::Value&) { called = true; }, {}));
        // Waits until the peer has recorded the request, so that Pause meets a transfer that is
        // really under way.
        ASSERT_TRUE(StepUntilReal([&] { return Ask("/requests").find("/stall") != std::string::npos; }));
        req.Pause();
        ASSERT_TRUE(StepUntilReal([&] { return called; }));
        EXPECT_EQ(req.error(), "CSubPackageSocket Error Cancel");
    }
}

TEST_F(SocketRequestTest, SecondRequestWhileAnAnswerArrivesIsADuplicate) {
    CSubPackageRequest req("127.0.0.1", port);
    // Long enough that the time-out cannot end the first download before the duplicate does.
    req.timeoutMs = 60000;
    int first = 0, second = 0;
    engine::Engine::Instance().StartTask(
        req.RequestDownload(Url("/stall"), [&](const script::Value&) { ++first; }, {}));
    ASSERT_TRUE(StepUntilReal([&] { return Ask("/count") != "0"; }));
    engine::Engine::Instance().StartTask(
        req.RequestDownload(Url("/ok/5"), [&](const script::Value&) { ++second; }, {}));
    // The second call ends both downloads: the first callback comes although /stall has not been
    // answered.
    ASSERT_TRUE(StepUntilReal([&] { return first == 1 && second == 1; }));
    EXPECT_EQ(req.error().rfind("CSubPackageSocket Error Duplicate RequestDownload request=GET " + Url("/ok/5"), 0), 0u)
        << req.error();
    // Nothing of the second request reached the peer.
    const std::string seen = Ask("/requests");
    EXPECT_EQ(seen.find("/ok/5"), std::string::npos) << seen;
    // Equal first and last positions mean that /stall was not sent a second time.
    EXPECT_EQ(seen.find("/stall"), seen.rfind("/stall"));
}

TEST_F(SocketRequestTest, EveryTenthDisposeReplacesTheSocketObject) {
    CSubPackageRequest req("127.0.0.1", port);
    const CSubPackageSocket* original = req.socket();
    for (int i = 1; i <= 9; ++i) {
        req.Dispose(true);
        EXPECT_EQ(req.socket(), original) << i;
    }
    // Dispose(false) does not count towards the ten. After nine calls with true it leaves the
    // socket in place, and the next call with true is the tenth.
    req.Dispose(false);
    EXPECT_EQ(req.socket(), original);
    req.Dispose(true);
    EXPECT_NE(req.socket(), original);
    ASSERT_TRUE(Fetch(req, "/ok/3"));  // the new one works
    EXPECT_TRUE(req.isDone());
}

}  // namespace
