/*
 * Exercises WebRequest from end to end: against a local HTTP and TLS peer, against files on disk,
 * and under the engine's frame loop. A test usually gives the peer a canned reply with Route, sets
 * the request up before sending it, then either sends and polls through Wait or lets SendBlocking
 * do both. It then checks the client's result and, where the wire matters, the peer's own record
 * of what arrived. Data may arrive at any time, but a request started with Send finishes in a
 * poll, so a test that stops polling never sees it end. The default CA file and the set of active
 * requests are static state shared by the tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "support/HttpPeer.h"
#include "support/TempDir.h"
#include "support/TestCerts.h"

using engine::Ref;
using engine::WebRequest;
using engine::WebRequestResult;
using nlohmann::json;
using support::HttpPeer;
using support::TestCerts;

namespace {

// Drives the requests the way the frame does, with a real-time cap.
bool Wait(const Ref<WebRequest>& r, int maxMs = 10000) {
    // The steady clock keeps the cap right even if the system time is changed during a run.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!r->IsDone() && std::chrono::steady_clock::now() < end) {
        WebRequest::PollAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Polls once more even when the request is already done, so a callback that wrongly ran twice
    // would show up in the callers' counts. After a time-out it is also the last chance to finish.
    WebRequest::PollAll();
    return r->IsDone();
}

// Shifts six bits per character into val and emits a byte whenever eight are ready. Starting bits
// at -8 makes it reach zero or more exactly then. For "TWE=": after T and W bits is 4 and 1238 >>
// 4 gives 77, 'M'; after E bits is 2 and the masked result is 97, 'a'. The '=' is not in the
// table, so decoding stops there, as it would at a line break.
std::vector<uint8_t> Base64Decode(const std::string& in) {
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    int val = 0, bits = -8;
    for (char c : in) {
        auto p = chars.find(c);
        if (p == std::string::npos) break;
        val = (val << 6) + int(p);
        bits += 6;
        if (bits >= 0) {
            // The mask drops the bits of bytes already written, which stay in the upper part of
            // val.
            out.push_back(uint8_t((val >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

// The peer reports request bodies in base64, so any byte survives the trip through JSON. A record
// without the field reads as an empty body.
std::string BodyOf(const json& rec) {
    auto b = Base64Decode(rec.value("body_b64", ""));
    return std::string(b.begin(), b.end());
}

// One scratch folder for the run, removed with the process's statics.
std::string TempPath(const std::string& name) {
    static const support::TempDir dir("webreq");
    return dir.File(name);
}

// gtest builds a new fixture object for each test, so each gets its own peer, and routes and
// recorded requests cannot leak from one test to the next. The fatal assertion in SetUp keeps the
// test body from running without a peer.
class WebRequestHttp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.Ok()) << "python3 http peer did not start"; }
    HttpPeer peer;
};

}  // namespace

// A transfer advances between frames: with no poll at all the whole body
// arrives (a slow frame costs no download time), and the request is still
// completed, callback and all, only by the next poll, on this thread.
TEST_F(WebRequestHttp, TransfersAdvanceBetweenPolls) {
    std::string body(1 << 20, '\0');
    // The pattern covers every byte value, zero included, and does not repeat every 256 bytes:
    // index 0 gives 0, while index 256 gives 262, cut to 6. Text handling that stops at a zero
    // byte would therefore fail the final comparison.
    for (size_t i = 0; i < body.size(); ++i) body[i] = char((i * 131) >> 7);
    static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (size_t i = 0; i < body.size(); i += 3) {
        // The cast to uint8_t comes first because char may be signed, and a negative value would
        // set the bits above its own byte.
        uint32_t n = uint32_t(uint8_t(body[i])) << 16;
        if (i + 1 < body.size()) n |= uint32_t(uint8_t(body[i + 1])) << 8;
        if (i + 2 < body.size()) n |= uint8_t(body[i + 2]);
        encoded += b64[(n >> 18) & 63];
        encoded += b64[(n >> 12) & 63];
        // Missing input bytes become '='. The body has 1048576 bytes, which is 3 * 349525 + 1, so
        // the last group holds one byte and ends in "==".
        encoded += i + 1 < body.size() ? b64[(n >> 6) & 63] : '=';
        encoded += i + 2 < body.size() ? b64[n & 63] : '=';
    }
    peer.Route("/slow", json{{"body_b64", encoded}, {"chunk", 65536}, {"chunk_delay", 0.01}});
    auto r = WebRequest::Get(peer.Url("/slow"));
    const auto caller = std::this_thread::get_id();
    int calls = 0;
    r->SetOnComplete([&](WebRequest& done) {
        ++calls;
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_TRUE(done.IsDone());
    });
    r->Send();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Deliberately has no PollAll: the byte count can only grow here if the transfer runs without
    // the caller. The deadline turns a stalled transfer into a failed check instead of a hang.
    while (r->GetDownloadedBytes() < body.size() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(r->GetDownloadedBytes(), body.size());
    // All bytes are in, yet the request must still count as running, since only a poll may
    // complete it.
    EXPECT_FALSE(r->IsDone());
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(Wait(r));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(r->IsSuccess()) << r->GetError();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 1 MiB each.
    EXPECT_TRUE(r->GetText() == body);
}

TEST_F(WebRequestHttp, SuccessCarriesStatusBodyAndHeaders) {
    peer.Route("/hello", json{{"status", 200}, {"body", "héllo"}, {"headers", {{"X-Thing", "42"}}}});
    auto r = WebRequest::Get(peer.Url("/hello?x=1"));
    r->Send();
    // Send only starts the request; even a quick reply has to wait for the first poll.
    EXPECT_FALSE(r->IsDone());
    ASSERT_TRUE(Wait(r));
    EXPECT_EQ(r->GetResult(), WebRequestResult::Success);
    EXPECT_EQ(r->GetResponseCode(), 200);
    EXPECT_EQ(r->GetText(), "héllo");
    EXPECT_EQ(r->GetData().size(), std::string("héllo").size());
    // The peer sends "X-Thing" and the lookup uses lower case, so header names must match without
    // regard to case.
    EXPECT_EQ(r->GetResponseHeader("x-thing").value_or(""), "42");
    // Lengths count bytes, not characters: the é takes two bytes in UTF-8, so five letters make 6.
    EXPECT_EQ(r->GetContentLength(), 6);
    EXPECT_EQ(r->GetFinalUrl(), peer.Url("/hello?x=1"));
    EXPECT_TRUE(r->GetError().empty());
    auto recs = peer.RequestsFor("/hello");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]["method"], "GET");
    EXPECT_EQ(recs[0]["query"], "x=1");
}

// The three outcomes stay apart: an error status still delivers its body.
TEST_F(WebRequestHttp, OutcomesKeepTransportErrorApartFromHttpError) {
    peer.Route("/missing", json{{"status", 404}, {"body", "nope"}});
    peer.Route("/drop", json{{"close", true}});
    // Each row ends in a different way: a full reply with an error status, a connection closed
    // without a reply, a refused connection, and a name that cannot resolve because .invalid is a
    // reserved domain. Status 0 stands for no response received.
    struct Case {
        std::string url;
        WebRequestResult result;
        long status;
        std::string body;
        std::string errorStart;
    } cases[] = {
        {peer.Url("/missing"), WebRequestResult::ProtocolError, 404, "nope", "HTTP/1.1 404"},
        {peer.Url("/drop"), WebRequestResult::ConnectionError, 0, "", "Connection closed"},
        {"http://127.0.0.1:" + std::to_string(HttpPeer::ClosedPort()) + "/", WebRequestResult::ConnectionError, 0, "",
         "Cannot connect to destination host"},
        {"http://no-such-host.invalid/", WebRequestResult::ConnectionError, 0, "", "Cannot resolve destination host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::Get(c.url);
        r->Send();
        ASSERT_TRUE(Wait(r));
        EXPECT_EQ(r->GetResult(), c.result);
        // Both shortcuts must agree with GetResult in each row, so a 404 never reads as a network
        // error, nor a lost connection as an HTTP error.
        EXPECT_EQ(r->IsNetworkError(), c.result == WebRequestResult::ConnectionError);
        EXPECT_EQ(r->IsHttpError(), c.result == WebRequestResult::ProtocolError);
        EXPECT_EQ(r->GetResponseCode(), c.status);
        EXPECT_EQ(r->GetText(), c.body);
        // rfind with position 0 can only match at the start, which makes this a prefix test; the
        // rest of the message is free to vary.
        EXPECT_EQ(r->GetError().rfind(c.errorStart, 0), 0u) << r->GetError();
    }
}

TEST_F(WebRequestHttp, TimeoutEndsAsNetworkError) {
    peer.Route("/slow", json{{"delay", 2}, {"body", "late"}});
    auto r = WebRequest::Get(peer.Url("/slow"));
    r->SetTimeoutMs(150);
    r->Send();
    ASSERT_TRUE(Wait(r));  // a broken timeout would end as success once the 2 s reply lands
    EXPECT_TRUE(r->IsNetworkError());
    EXPECT_EQ(r->GetError().rfind("Request timeout", 0), 0u) << r->GetError();
}

TEST_F(WebRequestHttp, RedirectsAreFollowedAndBounded) {
    peer.Route("/a", json{{"redirect", "/b"}});
    peer.Route("/b", json{{"body", "at b"}});
    peer.Route("/loop", json{{"redirect", "/loop"}});
    auto r = WebRequest::Get(peer.Url("/a"));
    r->Send();
    ASSERT_TRUE(Wait(r));
    EXPECT_TRUE(r->IsSuccess());
    EXPECT_EQ(r->GetText(), "at b");
    // The final URL is that of the page which answered, not the one asked for.
    EXPECT_EQ(r->GetFinalUrl(), peer.Url("/b"));

    // This route points to itself, so only the limit can end the chain. Going over it is a network
    // error, not a success carrying the last redirect.
    auto loop = WebRequest::Get(peer.Url("/loop"));
    loop->SetMaxRedirects(3);
    loop->Send();
    ASSERT_TRUE(Wait(loop));
    EXPECT_TRUE(loop->IsNetworkError());
    EXPECT_EQ(peer.RequestsFor("/loop").size(), 4u);  // the first try and three redirects
}

// Values escaped with EscapeURL come back unchanged through Python's own
// query parser and cannot add parameters.
TEST_F(WebRequestHttp, EscapedQueryAndFormRoundTripThroughPythonParser) {
    // Each value tests one hazard: '&' and '=' would split a pair, a space and a plus must stay
    // distinct, and non-ASCII text must be escaped byte by byte. The empty value must not vanish,
    // and "-_.~" needs no escaping. The keys are out of alphabetical order, so sorting them would
    // be noticed.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"z", "a&b=c"}, {"a", "space here+plus"}, {"m", "中文/é?#%"}, {"e", ""}, {"t", "-_.~"}};
    std::string query;
    // Only the values are escaped; the keys are plain letters. The first two fields give
    // "z=a%26b%3Dc&a=space%20here%2Bplus".
    for (auto& [k, v] : fields) query += (query.empty() ? "" : "&") + k + "=" + WebRequest::EscapeURL(v);
    peer.Route("/q", json{{"body", "ok"}});
    auto r = WebRequest::Get(peer.Url("/q?" + query));
    r->SendBlocking();
    ASSERT_TRUE(r->IsSuccess()) << r->GetError();
    auto rec = peer.RequestsFor("/q").at(0);
    // Fatal because the loop below indexes by field. It also catches a parser that drops the empty
    // "e" and returns four pairs.
    ASSERT_EQ(rec["query_pairs"].size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(rec["query_pairs"][i][0], fields[i].first);
        EXPECT_EQ(rec["query_pairs"][i][1], fields[i].second);
    }
    EXPECT_EQ(rec["query"], rec["query_canonical"]);  // same bytes as Python's quote(safe="")

    auto post = WebRequest::PostForm(peer.Url("/q"), fields);
    post->SendBlocking();
    ASSERT_TRUE(post->IsSuccess());
    // Index 1, because the GET above is already recorded for this path as number 0.
    auto prec = peer.RequestsFor("/q").at(1);
    EXPECT_EQ(prec["method"], "POST");
    EXPECT_EQ(prec["headers"]["Content-Type"], "application/x-www-form-urlencoded");
    // A form body uses the same escaping and order as the query, so the string built above serves
    // as the expected value for both.
    EXPECT_EQ(BodyOf(prec), query);
}

TEST_F(WebRequestHttp, RawPostWithHeaders) {
    peer.Route("/p", json{{"body", "done"}});
    auto r = WebRequest::Post(peer.Url("/p"), "{\"k\":1}", "application/json");
    // A line break inside a header value would end that header and begin another. Only the CR and
    // LF are taken out and the rest is kept, so the peer must see one header, "abcInjected: 1",
    // and none named "Injected".
    r->SetRequestHeader("signature", "abc\r\nInjected: 1");
    r->SendBlocking();
    ASSERT_TRUE(r->IsSuccess());
    auto rec = peer.RequestsFor("/p").at(0);
    EXPECT_EQ(BodyOf(rec), "{\"k\":1}");
    EXPECT_EQ(rec["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(rec["headers"]["signature"], "abcInjected: 1");
    EXPECT_FALSE(rec["headers"].contains("Injected"));
}

TEST_F(WebRequestHttp, BlockingHeadersOnlyReadsLengthAndBoundsHeaders) {
    peer.Route("/big", json{{"body", std::string(100000, 'x')}});
    peer.Route("/fat", json{{"body", "x"}, {"header_bytes", 5000}});
    // Goes through a redirect so that the length checked below must be that of the final reply,
    // not of the hop before it.
    peer.Route("/r", json{{"redirect", "/big"}});
    auto r = WebRequest::Get(peer.Url("/r"));
    r->SetHeadersOnly(true);
    r->SetMaxRedirects(4);
    r->SetMaxHeaderBytes(4096);
    r->SetTimeout(5);
    r->SendBlocking();
    ASSERT_TRUE(r->IsSuccess()) << r->GetError();
    EXPECT_EQ(r->GetContentLength(), 100000);
    // Less than the full size, not zero: some body bytes may come in with the headers before the
    // transfer is stopped.
    EXPECT_LT(r->GetData().size(), 100000u);

    // The same 4096-byte limit against 5000 bytes of headers. Here it ends the request as a
    // network error, whereas the reply above stayed within it.
    auto fat = WebRequest::Get(peer.Url("/fat"));
    fat->SetMaxHeaderBytes(4096);
    fat->SendBlocking();
    EXPECT_TRUE(fat->IsNetworkError());
    EXPECT_NE(fat->GetError().find("headers exceed"), std::string::npos);
}

// Head gives the length a GET would get, no body, and leaves the connection
// for the next request.
TEST_F(WebRequestHttp, HeadReadsTheLengthAndKeepsTheConnection) {
    peer.Route("/h", json{{"body", std::string(100000, 'x')}, {"keep_alive", true}});
    for (int i = 0; i < 2; ++i) {
        auto head = WebRequest::Head(peer.Url("/h"));
        head->Send();
        ASSERT_TRUE(Wait(head));
        ASSERT_TRUE(head->IsSuccess()) << head->GetError();
        EXPECT_EQ(head->GetContentLength(), 100000);
        EXPECT_TRUE(head->GetData().empty());
    }
    auto get = WebRequest::Get(peer.Url("/h"));
    get->Send();
    ASSERT_TRUE(Wait(get));
    EXPECT_EQ(get->GetData().size(), 100000u);
    const auto seen = peer.RequestsFor("/h");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0]["method"], "HEAD");
    EXPECT_EQ(seen[1]["method"], "HEAD");
    EXPECT_EQ(seen[2]["method"], "GET");
    // The client's port identifies its TCP connection, so equal ports show that both HEAD requests
    // left the connection usable and the GET ran over it.
    EXPECT_EQ(seen[0]["client_port"], seen[2]["client_port"]);
    EXPECT_EQ(seen[1]["client_port"], seen[2]["client_port"]);
}

// Idle connections stay open while few transfers run: ten at once, then a
// run of single requests (as when a slow frame takes the finished transfers
// late), then ten at once again, all over the first ten connections.
TEST_F(WebRequestHttp, IdleConnectionsOutliveAQuietSpell) {
    // The delay keeps the ten requests of a burst in flight together, so none can reuse another's
    // connection within the burst. Without it fewer than ten connections might be opened.
    peer.Route("/k", json{{"body", "k"}, {"keep_alive", true}, {"delay", 0.2}});
    peer.Route("/q", json{{"body", "q"}, {"keep_alive", true}});
    // A failed ASSERT_TRUE leaves only this lambda, not the test, so the code after burst() still
    // runs. Waiting for one request polls them all, so the later waits are mostly short.
    auto burst = [&] {
        std::vector<Ref<WebRequest>> all;
        for (int i = 0; i < 10; ++i) {
            all.push_back(WebRequest::Get(peer.Url("/k")));
            all.back()->Send();
        }
        for (auto& r : all) ASSERT_TRUE(Wait(r) && r->IsSuccess()) << r->GetError();
    };
    burst();
    for (int i = 0; i < 10; ++i) {
        auto one = WebRequest::Get(peer.Url("/q"));
        one->Send();
        ASSERT_TRUE(Wait(one) && one->IsSuccess()) << one->GetError();
    }
    burst();
    std::set<int> ports;
    for (const json& r : peer.Requests()) ports.insert(r["client_port"].get<int>());
    // Three rounds of ten requests make 30, but only ten ports. Had the quiet spell closed even
    // one connection, the second burst would have opened another and added an eleventh.
    EXPECT_EQ(peer.Requests().size(), 30u);
    EXPECT_EQ(ports.size(), 10u);
}

TEST_F(WebRequestHttp, DownloadFileReplacedOnlyOnSuccess) {
    std::string target = TempPath("dl/file.bin");
    std::filesystem::remove(target);
    // An array of replies is served in order: the first request gets the 500, the second the
    // payload.
    peer.Route("/f", json::array({json{{"status", 500}, {"body", "broken"}}, json{{"body", "payload"}}}));
    auto bad = WebRequest::Get(peer.Url("/f"));
    bad->SetDownloadFile(target);
    bad->Send();
    ASSERT_TRUE(Wait(bad));
    EXPECT_TRUE(bad->IsHttpError());
    EXPECT_FALSE(std::filesystem::exists(target));
    // Neither the target nor the partial file beside it may remain after a failure, even though
    // the error reply had a body.
    EXPECT_FALSE(std::filesystem::exists(target + ".download"));

    auto good = WebRequest::Get(peer.Url("/f"));
    good->SetDownloadFile(target);
    good->Send();
    ASSERT_TRUE(Wait(good));
    EXPECT_TRUE(good->IsSuccess());
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "payload");
    EXPECT_EQ(good->GetDownloadedBytes(), 7u);
}

// The peer offers 5000 bytes against a cap of 1000. The server and the connection did nothing
// wrong, so the result is neither a protocol nor a connection error.
TEST_F(WebRequestHttp, BodyCapEndsAsDataError) {
    peer.Route("/big", json{{"body", std::string(5000, 'y')}});
    auto r = WebRequest::Get(peer.Url("/big"));
    r->SetMaxBodyBytes(1000);
    r->SendBlocking();
    EXPECT_EQ(r->GetResult(), WebRequestResult::DataProcessingError);
}

// Completion runs inside the poll, once, and may start the next request.
TEST_F(WebRequestHttp, CompletionCallbackOncePerRequestFromPoll) {
    peer.Route("/c", json{{"body", "c"}});
    int calls = 0;
    // Declared outside the callback so the new request is still held once the callback returns.
    // The callback captures these locals by reference, so they must outlive the waits.
    Ref<WebRequest> second;
    auto r = WebRequest::Get(peer.Url("/c"));
    r->SetOnComplete([&](WebRequest& w) {
        ++calls;
        EXPECT_TRUE(w.IsSuccess());
        second = WebRequest::Get(peer.Url("/c"));
        second->Send();
    });
    r->Send();
    ASSERT_TRUE(Wait(r));
    // Checked before Wait, which would otherwise use an empty reference if the callback had not
    // run.
    ASSERT_TRUE(second);
    ASSERT_TRUE(Wait(second));
    // The second request has no callback of its own, so the count stays at 1 although two requests
    // finish.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(peer.RequestsFor("/c").size(), 2u);
}

TEST(WebRequestLocal, FileUrlsAndPlainPaths) {
    // The space in the name gives the "%20" row below something to decode.
    std::string path = TempPath("local file.txt");
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // any request reads them.
    std::ofstream(path, std::ios::binary) << "local bytes";
    // With an absolute path such as /tmp/x, the second row has three slashes and the third has
    // four; both must reach the same file. A missing file ends as a network error, with or without
    // the scheme.
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {path, true},
        {"file://" + path, true},
        {"file:///" + path, true},  // the "file:///" + absolute path form
        {"file://" + std::string(path).replace(path.find(' '), 1, "%20"), true},
        {path + ".missing", false},
        {"file://" + path + ".missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::Get(c.url);
        r->Send();
        EXPECT_FALSE(r->IsDone());  // ends in a later poll, like a download
        ASSERT_TRUE(Wait(r));
        EXPECT_EQ(r->IsSuccess(), c.ok);
        EXPECT_EQ(r->IsNetworkError(), !c.ok);
        if (c.ok) {
            EXPECT_EQ(r->GetText(), "local bytes");
        }
    }
}

TEST(WebRequestLocal, AbortEndsAsNetworkError) {
    int port = HttpPeer::ClosedPort();
    auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/");
    int calls = 0;
    r->SetOnComplete([&](WebRequest&) { ++calls; });
    r->Send();
    // Abort takes effect at once: the result and message are checked before any poll.
    r->Abort();
    EXPECT_TRUE(r->IsNetworkError());
    EXPECT_EQ(r->GetError(), "Request aborted");
    WebRequest::PollAll();
    // An aborted request still reports to its callback, and only once, even though a poll follows
    // the abort.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);
}

namespace {

// Gives a fixed answer and keeps a copy of each certificate it is shown. The length of seen is
// thus the number of times the hook was asked, and zero proves it was not reached.
struct RecordingHandler : engine::CertificateHook {
    explicit RecordingHandler(bool answer) : answer(answer) {}
    bool ValidateCertificate(const std::vector<uint8_t>& der) override {
        seen.push_back(der);
        return answer;
    }
    bool answer;
    std::vector<std::vector<uint8_t>> seen;
};

// Has the openssl tool convert the PEM file, giving an expected value that does not come from the
// code under test. If the command fails the result is empty and cannot equal a real certificate.
std::vector<uint8_t> DerOf(const std::string& pem) {
    std::string der = TempPath("leaf.der");
    std::string cmd = "openssl x509 -in '" + pem + "' -outform DER -out '" + der + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream in(der, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Shares one TLS peer across the suite, offering a valid and an expired certificate under separate
// names that TlsUrl selects. If the certificates could not be made, peer stays null and SetUp
// fails each test before it is used.
class WebRequestTls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto& c = TestCerts::Get();
        if (c.dir.empty()) return;
        peer = new HttpPeer({{"valid", c.validCert, c.validKey}, {"expired", c.expiredCert, c.expiredKey}});
    }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(TestCerts::Get().dir.empty()) << "openssl could not make the test certificates";
        ASSERT_TRUE(peer && peer->Ok());
        peer->Route("/s", json{{"body", "secure"}});
    }
    // The default CA file is static and would outlast the test that set it, so it is cleared here
    // to keep the tests independent of their order.
    void TearDown() override { WebRequest::SetDefaultCAFile(""); }
    static HttpPeer* peer;
};
HttpPeer* WebRequestTls::peer = nullptr;

}  // namespace

// With no CA file the system's roots apply, which do not know the test root.
TEST_F(WebRequestTls, ValidationIsOnByDefaultAndUsesTheConfiguredCA) {
    // Sent before any CA file is set, so this failure shows that checking is on without being
    // asked for.
    auto sys = WebRequest::Get(peer->TlsUrl("valid", "/s"));
    sys->SendBlocking();
    EXPECT_TRUE(sys->IsNetworkError());
    EXPECT_EQ(sys->GetError().rfind("Unable to complete SSL connection", 0), 0u) << sys->GetError();

    WebRequest::SetDefaultCAFile(TestCerts::Get().caFile);
    auto ok = WebRequest::Get(peer->TlsUrl("valid", "/s"));
    ok->Send();
    ASSERT_TRUE(Wait(ok));
    EXPECT_TRUE(ok->IsSuccess()) << ok->GetError();
    EXPECT_EQ(ok->GetText(), "secure");

    // The default is cleared before sending, so this covers a request that names its own CA file
    // while no default is set.
    auto perRequest = WebRequest::Get(peer->TlsUrl("valid", "/s"));
    WebRequest::SetDefaultCAFile("");
    perRequest->SetCAFile(TestCerts::Get().caFile);
    perRequest->SendBlocking();
    EXPECT_TRUE(perRequest->IsSuccess()) << perRequest->GetError();
}

// The hook sees exactly the leaf the server sent (compared with openssl's own
// DER), only after the stack accepted it, and can reject it.
TEST_F(WebRequestTls, HookSeesLeafOnlyAfterStackAndCanReject) {
    // The stack has to accept the test root first, or the hook would not be asked at all.
    WebRequest::SetDefaultCAFile(TestCerts::Get().caFile);
    auto accept = std::make_shared<RecordingHandler>(true);
    auto r = WebRequest::Get(peer->TlsUrl("valid", "/s"));
    r->SetCertificateHook(accept);
    r->Send();
    ASSERT_TRUE(Wait(r));
    EXPECT_TRUE(r->IsSuccess()) << r->GetError();
    ASSERT_EQ(accept->seen.size(), 1u);
    EXPECT_EQ(accept->seen[0], DerOf(TestCerts::Get().validCert));

    // A second request with a hook gets its own handshake.
    auto again = WebRequest::Get(peer->TlsUrl("valid", "/s"));
    again->SetCertificateHook(accept);
    again->SendBlocking();
    EXPECT_TRUE(again->IsSuccess());
    // The second call proves a new handshake: on a reused connection no certificate would be
    // presented and the count would stay at 1.
    EXPECT_EQ(accept->seen.size(), 2u);

    auto reject = std::make_shared<RecordingHandler>(false);
    auto no = WebRequest::Get(peer->TlsUrl("valid", "/s"));
    no->SetCertificateHook(reject);
    no->SendBlocking();
    EXPECT_TRUE(no->IsNetworkError());
    EXPECT_NE(no->GetError().find("certificate rejected"), std::string::npos) << no->GetError();
    EXPECT_EQ(reject->seen.size(), 1u);

    // An accepting hook cannot rescue what the stack refused.
    auto expired = WebRequest::Get(peer->TlsUrl("expired", "/s"));
    // A handler of its own, so an empty seen can only mean that this request never asked it.
    auto hook = std::make_shared<RecordingHandler>(true);
    expired->SetCertificateHook(hook);
    expired->SendBlocking();
    EXPECT_TRUE(expired->IsNetworkError());
    EXPECT_TRUE(hook->seen.empty());
}

// An engine reset drops the poller; requests of the old run end quietly and
// the next request registers a new poller.
TEST(WebRequestEngine, ResetDropsRunningRequestsAndPollingResumes) {
    HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    peer.Route("/slow", json{{"delay", 1}, {"body", "late"}});
    peer.Route("/fast", json{{"body", "fast"}});
    // Starts from a fresh engine, so nothing left by earlier tests takes part.
    engine::Engine::Reset();
    bool called = false;
    auto old = WebRequest::Get(peer.Url("/slow"));
    old->SetOnComplete([&](WebRequest&) { called = true; });
    old->Send();
    // The slow reply is held back for a second, so the old request is still running when the
    // engine goes away.
    engine::Engine::Reset();
    EXPECT_TRUE(old->IsNetworkError());
    // Unlike Abort, which does call back, a reset ends the request without running the callback.
    EXPECT_FALSE(called);
    EXPECT_EQ(WebRequest::ActiveCount(), 0u);

    auto fresh = WebRequest::Get(peer.Url("/fast"));
    fresh->Send();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Runs engine frames instead of using Wait, because calling PollAll directly would hide a
    // poller that was not registered again.
    while (!fresh->IsDone() && std::chrono::steady_clock::now() < end) {
        engine::Engine::Instance().Frame(1.0f / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(fresh->IsSuccess()) << fresh->GetError();
    EXPECT_EQ(fresh->GetText(), "fast");
}

// A task waits for a request with co_await and resumes in a later frame.
TEST(WebRequestEngine, TaskAwaitsARequest) {
    HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    peer.Route("/t", json{{"body", "awaited"}});
    engine::Engine::Reset();
    std::string got;
    // Starts at -1 so that a task which never resumes fails the frame comparison below.
    int resumedFrame = -1;
    // A coroutine lambda reaches its captures through the lambda object, so it is kept in a named
    // variable that lives until the test ends. Calling a temporary lambda would leave the resumed
    // task with dangling references.
    auto task = [&]() -> engine::Task {
        auto r = WebRequest::Get(peer.Url("/t"));
        r->Send();
        co_await r;
        got = r->GetText();
        resumedFrame = engine::Time::GetFrameCount();
    };
    engine::Engine::Instance().StartTask(task());
    // Read after the task has run up to its co_await, so a wait that returned at once, without
    // suspending, would give an equal frame number and fail the check.
    int startFrame = engine::Time::GetFrameCount();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The task sets got and resumedFrame with no suspension between them, so once got is filled
    // the frame number is valid too.
    while (got.empty() && std::chrono::steady_clock::now() < end) {
        engine::Engine::Instance().Frame(1.0f / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, "awaited");
    EXPECT_GT(resumedFrame, startFrame);
    engine::Engine::Reset();
}
