#pragma once
// The certificate check the system attaches to its own web requests. Core is
// built before the net subsystem that holds CertHandler, so the top of the
// system implements this and installs it at start; the engine's TLS
// validation (trusted root, validity, host name) applies to every https
// request whether or not a handler is attached.

#include <memory>

#include "engine/CertificateHook.h"
#include "engine/Service.h"

class CertificateServices : public engine::Service<CertificateServices> {
public:
    static constexpr const char* kServiceName = "CertificateServices";

    // A new handler for one request.
    virtual std::shared_ptr<engine::CertificateHook> NewCertificateHandler() = 0;
};
