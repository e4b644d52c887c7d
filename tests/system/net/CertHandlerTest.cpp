/*
 * Checks certificate validation in two ways: through whole HTTPS requests to a local TLS peer, and
 * by handing DER bytes straight to the handler. The first test makes one request per certificate
 * and polls it to completion; the second builds damaged inputs from one good certificate. Both
 * take their files from the shared TestCerts set and stop at once if its directory is empty. The
 * default CA file is static state on WebRequest, so it is set before the requests and overwritten
 * after the last one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/WebRequest.h"
#include "support/HttpPeer.h"
#include "support/TestCerts.h"
#include "system/net/CertHandler.h"

using engine::WebRequest;
using support::HttpPeer;
using support::TestCerts;

namespace {

// Goes through the openssl command and a .der file written next to the PEM. A non-zero exit status
// gives an empty vector.
std::vector<uint8_t> DerOf(const std::string& pem) {
    std::string der = pem + ".der";
    std::string cmd = "openssl x509 -in '" + pem + "' -outform DER -out '" + der + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream in(der, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The usual checks, each against the test root made by the openssl command.
TEST(CertHandler, HttpsAcceptedOnlyForValidChainTimeAndHost) {
    const auto& c = TestCerts::Get();
    ASSERT_FALSE(c.dir.empty());
    HttpPeer peer({{"valid", c.validCert, c.validKey},
                   {"expired", c.expiredCert, c.expiredKey},
                   {"wronghost", c.wrongHostCert, c.wrongHostKey},
                   {"unknownroot", c.unknownRootCert, c.unknownRootKey}});
    ASSERT_TRUE(peer.Ok());
    peer.Route("/zt/logClient/step", nlohmann::json{{"body", "ok"}});
    WebRequest::SetDefaultCAFile(c.caFile);
    struct Case {
        const char* tls;
        bool accepted;
    } cases[] = {{"valid", true}, {"expired", false}, {"wronghost", false}, {"unknownroot", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tls);
        auto r = WebRequest::Get(peer.TlsUrl(k.tls, "/zt/logClient/step"));
        r->SetCertificateHook(std::make_shared<CertHandler>());
        r->Send();
        // Bounds the polling, so a request that never finishes fails the assertion below instead
        // of hanging the test.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!r->IsDone() && std::chrono::steady_clock::now() < end) {
            WebRequest::PollAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(r->IsDone());
        EXPECT_EQ(r->IsSuccess(), k.accepted) << r->GetError();
        // A rejected certificate is a network-level failure, never an HTTP status.
        EXPECT_EQ(r->IsNetworkError(), !k.accepted);
        if (k.accepted) {
            EXPECT_EQ(r->GetText(), "ok");
        }
    }
    // Nothing reached the server over a refused handshake.
    EXPECT_EQ(peer.RequestsFor("/zt/logClient/step").size(), 1u);
    WebRequest::SetDefaultCAFile("");
}

TEST(CertHandler, ValidateCertificateRefusesWhatIsNotOneCurrentCertificate) {
    const auto& c = TestCerts::Get();
    ASSERT_FALSE(c.dir.empty());
    auto valid = DerOf(c.validCert);
    auto expired = DerOf(c.expiredCert);
    ASSERT_FALSE(valid.empty());
    // The length inside the DER still describes the original certificate, so the added zero byte
    // is left over after a complete parse.
    auto trailing = valid;
    trailing.push_back(0);
    auto truncated = std::vector<uint8_t>(valid.begin(), valid.begin() + long(valid.size() / 2));
    CertHandler h;
    EXPECT_TRUE(h.ValidateCertificate(valid));
    EXPECT_FALSE(h.ValidateCertificate(expired));
    EXPECT_FALSE(h.ValidateCertificate({}));
    EXPECT_FALSE(h.ValidateCertificate(trailing));
    EXPECT_FALSE(h.ValidateCertificate(truncated));
    EXPECT_FALSE(h.ValidateCertificate({'n', 'o', 't', ' ', 'a', ' ', 'c', 'e', 'r', 't'}));
}
