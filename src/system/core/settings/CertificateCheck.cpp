#include "system/core/settings/CertificateCheck.h"

namespace {
CertificateCheck::Factory& Slot() {
    static CertificateCheck::Factory f;
    return f;
}
}  // namespace

void CertificateCheck::SetFactory(Factory factory) { Slot() = std::move(factory); }

bool CertificateCheck::HasFactory() { return static_cast<bool>(Slot()); }

void CertificateCheck::Attach(engine::WebRequest& request) {
    if (Slot()) request.SetCertificateHook(Slot()());
}
