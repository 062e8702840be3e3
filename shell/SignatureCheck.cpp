#include "shell/SignatureCheck.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstring>

namespace {

// One WinVerifyTrust check of a file that keeps its state (for the signer's
// certificate) until destroyed.
class TrustCheck {
  public:
    explicit TrustCheck(const char* path) {
        wchar_t wide[MAX_PATH];
        if (!MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH)) return;
        file_.cbStruct = sizeof file_;
        file_.pcwszFilePath = wide;
        data_.cbStruct = sizeof data_;
        data_.dwUIChoice = WTD_UI_NONE;
        data_.fdwRevocationChecks = WTD_REVOKE_NONE;
        data_.dwUnionChoice = WTD_CHOICE_FILE;
        data_.pFile = &file_;
        data_.dwStateAction = WTD_STATEACTION_VERIFY;
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        result_ = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_);
        checked_ = true;
        file_.pcwszFilePath = nullptr;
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
    WINTRUST_FILE_INFO file_{};
    WINTRUST_DATA data_{};
    LONG result_ = TRUST_E_NOSIGNATURE;
    bool checked_ = false;
};

bool sameSigner(PCCERT_CONTEXT a, PCCERT_CONTEXT b) {
    if (!a || !b) return false;
    // The same subject holding the same key: a renewed certificate still counts.
    return CertCompareCertificateName(X509_ASN_ENCODING, &a->pCertInfo->Subject,
                                      &b->pCertInfo->Subject) &&
           CertComparePublicKeyInfo(X509_ASN_ENCODING, &a->pCertInfo->SubjectPublicKeyInfo,
                                    &b->pCertInfo->SubjectPublicKeyInfo);
}

} // namespace

SignatureVerdict judgeUpdateSignature(const char* running, const char* update, int& reason) {
    TrustCheck own(running);
    if (!own.signedAtAll()) return SignatureVerdict::unsigned_;
    TrustCheck delivered(update);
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
