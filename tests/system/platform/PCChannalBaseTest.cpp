/*
 * Checks the scrambler, the hash, the local address lookup and the HTTP calls of PCChannalBase.
 * The scrambler and hash tests compare with fixed texts or with the same calculation done by a
 * Python process, so that an error shared by encoder and decoder still shows. The HTTP tests run
 * in the engine harness: each starts its own peer, the callback fills a Delivery, and frames are
 * stepped until it has arrived. Most then step a little further or count calls, because a callback
 * must come exactly once and never inside the request call.
 */
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/WebRequest.h"
#include "support/EngineHarness.h"
#include "support/HttpPeer.h"
#include "support/TestCerts.h"
#include "system/platform/PCChannalBase.h"

namespace {

std::string Hex(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// Runs a Python expression over the text t (handed over as hex of its UTF-8).
std::string Py(const std::string& expr, std::string_view t) {
    // The expression is placed inside double quotes for the shell, so it may use single quotes
    // only; kMd5Expr is written accordingly.
    const std::string cmd =
        "python3 -c \"import base64,hashlib,sys; t=bytes.fromhex(sys.argv[1]).decode('utf-8'); "
        "sys.stdout.write(" +
        expr + ")\" '" + Hex(t) + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

// MD5 over the low byte of each UTF-16 code unit, upper-case hex.
const std::string kMd5Expr =
    "hashlib.md5(bytes(u & 255 for u in __import__('struct').unpack('<%dH' % (len(t.encode('utf-16-le'))//2), "
    "t.encode('utf-16-le')))).hexdigest().upper()";

}  // namespace

TEST(PCChannalBase, ScramblerReproducesTheWorkedExample) {
    EXPECT_EQ(PCChannalBase::StringMD5("1700000000"), "24920DECF83F6960B80F737A28EEAFC1");
    // With flag 0 the pass puts the first 2 hash characters in front, then the Base64 of the text
    // with = written as |, then the count: 24, YWI| and 2.
    const std::string first = PCChannalBase::EncodeString2("ab", 0, 2, 1700000000);
    EXPECT_EQ(first, "24YWI|2");
    // Flag 1 mirrors the layout: the count 3 first, then the Base64 of 24YWI|2, then the hash
    // characters 249. Decoding peels these layers off in reverse order.
    EXPECT_EQ(PCChannalBase::EncodeString2(first, 1, 3, 1700000000), "3MjRZV0l8Mg||249");
    EXPECT_EQ(PCChannalBase::DecodeString("3MjRZV0l8Mg||249"), "ab");
}

TEST(PCChannalBase, PassesMatchPythonBase64) {
    // The lengths 0 to 3 go through the possible Base64 paddings, including none; the other texts
    // add multi-byte characters and JSON quotes.
    for (const std::string t : {"", "a", "ab", "abc", "登录 token=1&x", "{\"openid\":\"u\"}"}) {
        SCOPED_TRACE(t);
        const std::string b = Py("base64.b64encode(t.encode('utf-8')).decode().replace('=','|')", t);
        EXPECT_EQ(PCChannalBase::EncodeString2(t, 0, 5, 42), PCChannalBase::StringMD5("42").substr(0, 5) + b + "5");
        EXPECT_EQ(PCChannalBase::EncodeString2(t, 1, 8, 42), "8" + b + PCChannalBase::StringMD5("42").substr(0, 8));
    }
}

TEST(PCChannalBase, EncodeThenDecodeGivesTheTrimmedText) {
    const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                         {"  padded\t\n", "padded"},
                                                         {"x", "x"},
                                                         {"中文 и ελληνικά 🎮", "中文 и ελληνικά 🎮"},
                                                         {"a=b&c=d==", "a=b&c=d=="},
                                                         {" in ner ", "in ner"}};
    for (const auto& [t, trimmed] : cases) {
        SCOPED_TRACE(t);
        const std::string enc = PCChannalBase::EncodeString(t);
        ASSERT_FALSE(enc.empty());
        EXPECT_TRUE(enc.front() >= '1' && enc.front() <= '8');
        // The outer pass puts its count first and that many hash characters last, so a leading 3
        // means that the final three characters are upper-case hex digits.
        const size_t n = size_t(enc.front() - '0');
        // Must hold before the loop: with a shorter text the unsigned subtraction would wrap to a
        // huge start index.
        ASSERT_GE(enc.size(), n);
        for (size_t i = enc.size() - n; i < enc.size(); ++i)
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(enc[i])) && !std::islower(enc[i])) << enc;
        // The flags cross over: decoding with 0 reads the count from the front, where encoding
        // with 1 put it. What remains is the inner pass, whose count stands at its end.
        const auto inner = PCChannalBase::DecodeString2(enc, 0);  // undoes the outer pass
        ASSERT_TRUE(inner);
        EXPECT_TRUE(inner->back() >= '1' && inner->back() <= '8');
        EXPECT_EQ(PCChannalBase::DecodeString(enc), trimmed);
    }
}

TEST(PCChannalBase, DecodeRefusesOrEmptiesAsEachPassDictates) {
    struct Case {
        const char* in;
        int flag;
        // nullopt is a refusal, while an empty string is a successful result without text; the
        // table keeps the two apart.
        std::optional<std::string> out;
    };
    // In "1YQ||1" the count 1 and one trailing character are removed, YQ|| is read as YQ==, and
    // the result is a. A count equal to the length is refused, but a larger one gives empty text:
    // 3ab against 9.
    const Case cases[] = {
        {"", 0, std::nullopt},            // empty input
        {"x12", 0, std::nullopt},         // marker not a digit
        {"3ab", 0, std::nullopt},         // marker equals the length
        {"9", 0, std::string()},          // marker beyond the length: empty, not a failure
        {"2Y!I|77", 0, std::nullopt},     // invalid Base64
        {"1YQ||1", 0, std::string("a")},  // "||" travels for "=="
        {"77YQ||1", 1, std::nullopt},     // flag 1 reads the last character: '1' then "7YQ||" is invalid
        {"1YQ||7", 1, std::string()},     // marker 7 beyond the length 6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(PCChannalBase::DecodeString2(c.in, c.flag), c.out);
    }
    // The one-character text 9: the first pass gives "", the second fails on it.
    EXPECT_EQ(PCChannalBase::DecodeString("9"), std::nullopt);
    EXPECT_EQ(PCChannalBase::DecodeString(""), std::nullopt);
    // Blank input is refused just like empty input.
    EXPECT_EQ(PCChannalBase::DecodeString("   "), std::nullopt);
    // Invalid UTF-8 in the payload becomes replacement characters.
    EXPECT_EQ(PCChannalBase::DecodeString2("1/w||1", 0), "\xEF\xBF\xBD");
}

TEST(PCChannalBase, StringMD5MatchesPythonOverUtf16LowBytes) {
    EXPECT_EQ(PCChannalBase::StringMD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    // Only the low byte of a UTF-16 unit enters the hash. 中 is U+4E2D, its low byte 2D is the
    // hyphen, and so both texts hash alike.
    EXPECT_EQ(PCChannalBase::StringMD5("中"), PCChannalBase::StringMD5("-"));
    // The emoji lies outside the basic plane and counts as two units, D83C and DFAE, which add the
    // bytes 3C and AE.
    for (const std::string t : {"", "abc", "中", "登录key=ÿ", "🎮 outside the basic plane"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(PCChannalBase::StringMD5(t), Py(kMd5Expr, t));
    }
}

TEST(PCChannalBase, LocalAddressIsANumericAddress) {
    const std::string ip = PCChannalBase::GetLocalIP();
    ASSERT_FALSE(ip.empty());
    // The set covers the characters of IPv4 and IPv6 addresses plus the percent sign of a zone; a
    // host name with a letter beyond f fails.
    EXPECT_EQ(ip.find_first_not_of("0123456789abcdefABCDEF.:%"), std::string::npos) << ip;
}

namespace {

// Puts the channel on a live game object, because its requests are carried forward by the frames
// that the harness steps.
class PCChannalBaseHttp : public support::EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        channel = engine::GameObject::Create("channel")->AddComponent<PCChannalBase>();
    }
    engine::Ref<PCChannalBase> channel;
};

// Counts the calls as well as keeping the last values, so a callback that comes twice is noticed.
struct Delivery {
    int calls = 0;
    std::string text;
    bool isError = false;
};

}  // namespace

TEST_F(PCChannalBaseHttp, PostSendsFieldsInInsertionOrderAndDeliversOnceInALaterFrame) {
    support::HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    peer.Route("/login", nlohmann::json::array({{{"body", "登录成功"}}}));
    Delivery got;
    // The callback writes to a local variable by reference, so the test has to wait for the
    // delivery before it returns.
    channel->HttpPost(
        [&](const std::string& text, bool isError) {
            ++got.calls;
            got.text = text;
            got.isError = isError;
        },
        peer.Url("/login"), {{"zeta", "1"}, {"alpha", "a b&c=d"}, {"mid", "中"}});
    EXPECT_EQ(got.calls, 0);  // never inside the call
    ASSERT_TRUE(StepUntilReal([&] { return got.calls > 0; }, std::chrono::seconds(10)));
    // Leaves room for a wrong second delivery before the count is checked.
    Step(3);
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.text, "登录成功");
    EXPECT_FALSE(got.isError);
    const auto recs = peer.RequestsFor("/login");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]["method"], "POST");
    const std::string body = Py("base64.b64decode(t).decode()", recs[0]["body_b64"].get<std::string>());
    // The import call returns the top package urllib, hence the further .parse. The names sent are
    // not in alphabetical order, so sorted fields would be noticed, and the value a b&c=d survives
    // only if its separators were escaped.
    const std::string pairs = Py("str(__import__('urllib.parse').parse.parse_qsl(t))", body);
    EXPECT_EQ(pairs, "[('zeta', '1'), ('alpha', 'a b&c=d'), ('mid', '中')]");
}

TEST_F(PCChannalBaseHttp, FailuresReachTheSameCallbackOnceWithTheErrorText) {
    support::HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    peer.Route("/err", nlohmann::json::array({{{"status", 500}, {"body", "oops"}}}));
    Delivery post, refused, get;
    // Nothing listens on this port, so this request fails without an HTTP answer, unlike the two
    // that get status 500.
    const std::string closed = "http://127.0.0.1:" + std::to_string(support::HttpPeer::ClosedPort()) + "/x";
    channel->HttpPost(
        [&](const std::string& text, bool isError) {
            ++refused.calls;
            refused.text = text;
            refused.isError = isError;
        },
        closed, {{"k", "v"}});
    channel->HttpPost(
        [&](const std::string& text, bool isError) {
            ++post.calls;
            post.text = text;
            post.isError = isError;
        },
        peer.Url("/err"), {});
    // HttpGet passes the error flag first and the text second, the reverse of HttpPost.
    channel->HttpGet(
        [&](bool isError, const std::string& text) {
            ++get.calls;
            get.text = text;
            get.isError = isError;
        },
        peer.Url("/err"));
    ASSERT_TRUE(StepUntilReal([&] { return refused.calls && post.calls && get.calls; }, std::chrono::seconds(10)));
    Step(3);
    for (const Delivery* d : {&refused, &post, &get}) {
        EXPECT_EQ(d->calls, 1);
        EXPECT_TRUE(d->isError);
        EXPECT_FALSE(d->text.empty());
        // On a 500 the callback gets a description of the error, not the body that the server
        // sent.
        EXPECT_NE(d->text, "oops");
    }
}

TEST_F(PCChannalBaseHttp, GetDeliversTheBody) {
    support::HttpPeer peer;
    ASSERT_TRUE(peer.Ok());
    peer.Route("/q", nlohmann::json::array({{{"body", "ok=1"}}}));
    Delivery got;
    channel->HttpGet(
        [&](bool isError, const std::string& text) {
            ++got.calls;
            got.text = text;
            got.isError = isError;
        },
        peer.Url("/q?a=1"));
    ASSERT_TRUE(StepUntilReal([&] { return got.calls > 0; }, std::chrono::seconds(10)));
    EXPECT_FALSE(got.isError);
    EXPECT_EQ(got.text, "ok=1");
    // The route and the lookup use the bare path, although the request carried ?a=1.
    EXPECT_EQ(peer.RequestsFor("/q").at(0)["method"], "GET");
}

namespace {
// The trusted test root for one test; the system's roots again after it.
struct TrustTestRoot {
    explicit TrustTestRoot(const std::string& ca) { engine::WebRequest::SetDefaultCAFile(ca); }
    ~TrustTestRoot() { engine::WebRequest::SetDefaultCAFile(""); }
};
}  // namespace

// A channel service behind https is reached only when its certificate
// chains to the trusted root and names the host.
TEST_F(PCChannalBaseHttp, HttpsAnswersOnlyFromAServerTheTrustedRootVouchesFor) {
    const auto& c = support::TestCerts::Get();
    ASSERT_FALSE(c.dir.empty()) << "openssl could not make the test certificates";
    // One peer offers three TLS endpoints that differ in their certificates but share the route
    // and the request records.
    support::HttpPeer peer({{"valid", c.validCert, c.validKey},
                            {"unknownroot", c.unknownRootCert, c.unknownRootKey},
                            {"wronghost", c.wrongHostCert, c.wrongHostKey}});
    ASSERT_TRUE(peer.Ok());
    peer.Route("/s", nlohmann::json::array({{{"body", "secure"}}}));
    // The CA setting is static, so it has to be in place before the posts start. The destructor
    // puts it back even when an ASSERT leaves the test early.
    TrustTestRoot trust(c.caFile);
    std::map<std::string, Delivery> got;
    for (const char* name : {"valid", "unknownroot", "wronghost"}) {
        // The name is captured by value because the callback runs after the loop variable is gone;
        // the literal it points to lives on.
        channel->HttpPost(
            [&got, name](const std::string& text, bool isError) {
                Delivery& d = got[name];
                ++d.calls;
                d.text = text;
                d.isError = isError;
            },
            peer.TlsUrl(name, "/s"), {{"k", "v"}});
    }
    // An entry appears in the map only when its callback runs, so three entries mean that the
    // three requests have been answered.
    ASSERT_TRUE(StepUntilReal([&] { return got.size() == 3; }, std::chrono::seconds(10)));
    EXPECT_FALSE(got["valid"].isError) << got["valid"].text;
    EXPECT_EQ(got["valid"].text, "secure");
    for (const char* name : {"unknownroot", "wronghost"}) {
        EXPECT_TRUE(got[name].isError) << name;
        EXPECT_NE(got[name].text, "secure") << name;
    }
    EXPECT_EQ(peer.RequestsFor("/s").size(), 1u);  // the refused servers never saw the form
}
