/*
 * Sets a newly made handler on each request when a CertificateServices is installed.
 */
#include "system/core/settings/CertificateCheck.h"

#include "system/core/settings/CertificateServices.h"

void CertificateCheck::Attach(engine::WebRequest& request) {
    if (CertificateServices* check = CertificateServices::Find())
        request.SetCertificateHook(check->NewCertificateHandler());
}
