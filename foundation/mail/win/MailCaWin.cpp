// Windows' trusted authorities as the mail sender hands them to libcurl: the certificates of
// the user's "ROOT" store (which shows the machine's too) as one PEM text. Given as a CA blob,
// they make curl check the server's chain and name itself against exactly these authorities,
// instead of leaving it to the TLS provider's own validation, which Wine's does not do.
#include <windows.h>
#include <wincrypt.h>

#include <string>

namespace qv {

std::string PlatformCaBundle() {
    HCERTSTORE store = ::CertOpenSystemStoreW(0, L"ROOT");
    if (!store) return {};
    std::string pem;
    PCCERT_CONTEXT c = nullptr;
    while ((c = ::CertEnumCertificatesInStore(store, c)) != nullptr) {
        DWORD n = 0;
        if (!::CryptBinaryToStringA(c->pbCertEncoded, c->cbCertEncoded, CRYPT_STRING_BASE64HEADER, nullptr, &n))
            continue;
        std::string one(n, '\0');
        if (!::CryptBinaryToStringA(c->pbCertEncoded, c->cbCertEncoded, CRYPT_STRING_BASE64HEADER, one.data(), &n))
            continue;
        one.resize(n);
        pem += one;
    }
    ::CertCloseStore(store, 0);
    return pem;
}

} // namespace qv
