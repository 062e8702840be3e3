#include "shell/SignatureCheck.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstring>

namespace {

// One WinVerifyTrust check of a file that keeps its state (for the signer's
// certificate) until destroyed. With `file` the check reads the file through
// that handle. With `revocation` it also asks whether a certificate of the
// chain was revoked, from the revocation data the system holds already: no
// download, so a machine off the network does not wait for one.
class TrustCheck {
  public:
    TrustCheck() = default;
    // Runs the check; once per object.
    void run(const char* path, HANDLE file, bool revocation) {
        if (checked_ || !MultiByteToWideChar(CP_ACP, 0, path, -1, path_, MAX_PATH)) return;
        file_.cbStruct = sizeof file_;
        file_.pcwszFilePath = path_;
        file_.hFile = file;
        data_.cbStruct = sizeof data_;
        data_.dwUIChoice = WTD_UI_NONE;
        data_.fdwRevocationChecks = revocation ? WTD_REVOKE_WHOLECHAIN : WTD_REVOKE_NONE;
        if (revocation)
            data_.dwProvFlags =
                WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT | WTD_CACHE_ONLY_URL_RETRIEVAL;
        data_.dwUnionChoice = WTD_CHOICE_FILE;
        data_.pFile = &file_;
        data_.dwStateAction = WTD_STATEACTION_VERIFY;
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        result_ = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_);
        checked_ = true;
    }
    ~TrustCheck() {
        if (!checked_) return;
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        data_.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_);
    }
    TrustCheck(const TrustCheck&) = delete;
    TrustCheck& operator=(const TrustCheck&) = delete;

    LONG result() const { return checked_ ? result_ : TRUST_E_NOSIGNATURE; }
    // The file carries a signature, whether or not it verifies.
    bool signedAtAll() const {
        LONG r = result();
        return r != TRUST_E_NOSIGNATURE && r != TRUST_E_SUBJECT_FORM_UNKNOWN &&
               r != TRUST_E_PROVIDER_UNKNOWN;
    }
    // The certificate that signed the file, or null.
    PCCERT_CONTEXT signer() const {
        if (!checked_ || !data_.hWVTStateData) return nullptr;
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data_.hWVTStateData);
        if (!provider) return nullptr;
        CRYPT_PROVIDER_SGNR* signerData = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
        if (!signerData) return nullptr;
        CRYPT_PROVIDER_CERT* cert = WTHelperGetProvCertFromChain(signerData, 0);
        return cert ? cert->pCert : nullptr;
    }

  private:
    wchar_t path_[MAX_PATH] = {};
    WINTRUST_FILE_INFO file_{};
    WINTRUST_DATA data_{};
    LONG result_ = TRUST_E_NOSIGNATURE;
    bool checked_ = false;
};

// The check could not learn whether a certificate was revoked (no revocation
// data at hand, or none published for the certificate).
bool revocationUnknown(LONG result) {
    return result == static_cast<LONG>(CERT_E_REVOCATION_FAILURE) ||
           result == static_cast<LONG>(CRYPT_E_REVOCATION_OFFLINE) ||
           result == static_cast<LONG>(CRYPT_E_NO_REVOCATION_CHECK);
}

bool sameSigner(PCCERT_CONTEXT a, PCCERT_CONTEXT b) {
    if (!a || !b) return false;
    // The same subject holding the same key: a renewed certificate still counts.
    return CertCompareCertificateName(X509_ASN_ENCODING, &a->pCertInfo->Subject,
                                      &b->pCertInfo->Subject) &&
           CertComparePublicKeyInfo(X509_ASN_ENCODING, &a->pCertInfo->SubjectPublicKeyInfo,
                                    &b->pCertInfo->SubjectPublicKeyInfo);
}

} // namespace

SignatureVerdict judgeUpdateSignature(const char* running, const char* updatePath,
                                      HANDLE updateFile, int& reason) {
    // The running program's own file cannot change while it runs; only its
    // signer matters here.
    TrustCheck own;
    own.run(running, nullptr, false);
    if (!own.signedAtAll()) return SignatureVerdict::unsigned_;
    // A known revocation refuses the update; an unknown one is judged as the
    // signature is without it.
    TrustCheck withRevocation, without;
    withRevocation.run(updatePath, updateFile, true);
    bool unknown = revocationUnknown(withRevocation.result());
    if (unknown) without.run(updatePath, updateFile, false);
    const TrustCheck& delivered = unknown ? without : withRevocation;
    if (!delivered.signedAtAll()) {
        reason = 1130;
        return SignatureVerdict::refused;
    }
    if (delivered.result() != ERROR_SUCCESS) {
        reason = 1131;
        return SignatureVerdict::refused;
    }
    if (!sameSigner(own.signer(), delivered.signer())) {
        reason = 1132;
        return SignatureVerdict::refused;
    }
    return SignatureVerdict::trusted;
}
