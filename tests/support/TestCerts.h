#pragma once
// Test certificates made with the openssl command at test time (nothing
// secret is committed): a test root, a valid server certificate for
// 127.0.0.1/localhost, an expired one, one for another host name, and one
// from a root nobody trusts. Made once per test process in a temporary folder.

#include <string>

namespace support {

struct TestCerts {
    std::string dir;
    std::string caFile;  // the trusted test root
    std::string validCert, validKey;
    std::string expiredCert, expiredKey;
    std::string wrongHostCert, wrongHostKey;
    std::string unknownRootCert, unknownRootKey;

    // Empty dir when the openssl command failed.
    static const TestCerts& Get();
};

}  // namespace support
