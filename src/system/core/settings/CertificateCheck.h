#pragma once
// Attaches the system's certificate check (CertificateServices) to one of its
// own web requests; without that service the request carries none.

#include "engine/WebRequest.h"

class CertificateCheck {
public:
    static void Attach(engine::WebRequest& request);
};
