/*
 * Accepts a certificate only if its bytes parse as exactly one X.509 certificate that is currently
 * valid.
 */
#include "system/net/CertHandler.h"

#include <openssl/x509.h>

bool CertHandler::ValidateCertificate(const std::vector<uint8_t>& certificateData) {
    if (certificateData.empty()) return false;
    const unsigned char* p = certificateData.data();
    X509* cert = d2i_X509(nullptr, &p, long(certificateData.size()));
    if (!cert) return false;
    // Trailing bytes mean this is not one certificate.
    bool whole = p == certificateData.data() + certificateData.size();
    // The comparison returns 0 for a time it cannot read, so both strict tests refuse such a
    // certificate.
    bool inTime =
        X509_cmp_current_time(X509_get0_notBefore(cert)) < 0 && X509_cmp_current_time(X509_get0_notAfter(cert)) > 0;
    X509_free(cert);
    return whole && inTime;
}
