#pragma once
// The certificate check the system attaches to its own web requests. Core is
// built before the net subsystem that holds CertHandler, so net fills this
// factory when the system starts; the engine's TLS validation (trusted root,
// validity, host name) applies to every https request whether or not a
// handler is attached.

#include <functional>
#include <memory>

#include "engine/CertificateHook.h"
#include "engine/WebRequest.h"

class CertificateCheck {
public:
    using Factory = std::function<std::shared_ptr<engine::CertificateHook>()>;

    static void SetFactory(Factory factory);
    static bool HasFactory();
    // A new handler for this request, when a factory is set.
    static void Attach(engine::WebRequest& request);
};
