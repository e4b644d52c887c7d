#pragma once
// Per-request certificate hook of the web request. The TLS stack always
// validates the server first (chain to a trusted root, validity period, host
// name); a hook is asked only about a certificate that passed, and can only
// reject it further. Nothing switches the stack's own validation off.

#include <cstdint>
#include <vector>

namespace engine {

class CertificateHook {
public:
    virtual ~CertificateHook() = default;

    // certificateData: the server's leaf certificate in DER, as sent in the
    // handshake. False fails the request as a network-level error.
    virtual bool ValidateCertificate(const std::vector<uint8_t>& certificateData) = 0;
};

}  // namespace engine
