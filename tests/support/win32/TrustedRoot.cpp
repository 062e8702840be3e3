/*
 * Decodes a PEM certificate to its binary form and adds it to the local machine's ROOT store; a
 * step that fails ends the work with false.
 */
#include "tests/support/TrustedRoot.h"

#include <windows.h>
// after windows.h
#include <wincrypt.h>

#include <fstream>
#include <sstream>
#include <vector>

bool trustTestRoot(const std::string& pemPath) {
    std::ifstream in(pemPath, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    std::string pem = text.str();
    DWORD size = 0;
    // Without a buffer this call just stores the size needed; the second call fills a buffer of
    // that size.
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return false;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return false;
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT");
    if (!store) return false;
    // Replacing an existing copy lets a repeated run succeed instead of failing on the duplicate.
    BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                  CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(store, 0);
    return added != FALSE;
}
