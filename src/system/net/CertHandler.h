#pragma once
// Certificate check attached to the system's own web requests (statistics
// points, error upload, the scripts' text request, word list, hot update).
// The engine's TLS stack has already checked the chain to a trusted root,
// the validity period and the host name before this hook is asked; the hook
// only adds that the certificate it is shown is a well-formed X.509
// certificate valid at this moment, and refuses everything else.

#include <cstdint>
#include <vector>

#include "engine/CertificateHook.h"

class CertHandler : public engine::CertificateHook {
public:
    CertHandler() = default;

    bool ValidateCertificate(const std::vector<uint8_t>& certificateData) override;
};
