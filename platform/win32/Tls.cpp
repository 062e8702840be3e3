// TLS on Schannel through SSPI. The handshake runs with manual validation, and
// the server's chain is then checked here against the system's trusted roots
// with the SSL policy for the host name; a session whose check fails is never
// used. Encrypted bytes that arrive beyond a record stay for the next call.
#include "platform/Tls.h"

#include <windows.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>
#include <sspi.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Sockets.h"

namespace platform {

// What a session keeps between calls. Received bytes go into incoming, are decrypted in place
// there, and the text is copied to plain, from which receive serves its callers.
struct TlsSession::State {
    CredHandle ownCredentials{}; // when the endpoint got none of the shared ones
    // Points at a cache entry or at ownCredentials; only the latter is freed here.
    CredHandle* credentials = nullptr;
    CtxtHandle context{};
    bool haveOwnCredentials = false;
    bool haveContext = false;
    // Set last, after the certificate check and the sizes query; sending and receiving refuse to
    // work without it.
    bool ready = false;
    SecPkgContext_StreamSizes sizes{};
    // Not owned: the transport must outlive the session's use of it.
    TlsTransport* over = nullptr;
    std::vector<char> incoming; // received, not yet decrypted
    std::vector<char> plain;    // decrypted, not yet taken
    // Index of the first byte in plain that has not been handed out.
    std::size_t plainTaken = 0;

    ~State() { drop(); }
    // The flags tell which handles exist, so this can run on an empty or half-built state and more
    // than once. The context goes before the credentials it was made with, and a shared handle is
    // left to the cache.
    void drop() {
        if (haveContext) DeleteSecurityContext(&context);
        if (haveOwnCredentials) FreeCredentialsHandle(&ownCredentials);
        credentials = nullptr;
        haveContext = haveOwnCredentials = ready = false;
        incoming.clear();
        plain.clear();
        plainTaken = 0;
    }
};

namespace {

// ISC_REQ_ALLOCATE_MEMORY makes SSPI allocate the output tokens, which is why sendToken frees
// them. With manual validation Schannel does not judge the server's certificate, so verifyServer
// has to run before the session is used.
constexpr DWORD requestFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                               ISC_REQ_CONFIDENTIALITY | ISC_REQ_EXTENDED_ERROR |
                               ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                               ISC_REQ_MANUAL_CRED_VALIDATION;
// The size of one read, 16896 bytes, and no limit on a record: incoming grows until Schannel has
// enough.
constexpr std::size_t receiveChunk = 16 * 1024 + 512;
// The SSL policy's flag that leaves the name to the caller (wininet's
// SECURITY_FLAG_IGNORE_CERT_CN_INVALID): used only for a dotted address, which
// is then looked for among the certificate's address names here.
constexpr DWORD nameCheckedHere = 0x00001000;

// Gives, for example, "TLS handshake failed (0x80090326)". Text beyond 95 characters is cut.
std::string statusText(const char* what, long status) {
    char text[96];
    std::snprintf(text, sizeof text, "%s (0x%08lX)", what, static_cast<unsigned long>(status));
    return text;
}

// Sends a token that SSPI allocated, then frees it.
bool sendToken(TlsTransport& over, SecBuffer& token) {
    // Having no token to send counts as success. The token is freed even when the send fails.
    bool ok = true;
    if (token.pvBuffer) {
        if (token.cbBuffer) ok = over.sendAll(token.pvBuffer, token.cbBuffer);
        FreeContextBuffer(token.pvBuffer);
        token.pvBuffer = nullptr;
    }
    return ok;
}

// More bytes from the transport onto `into`: false when none came.
bool receiveMore(TlsTransport& over, std::vector<char>& into, int timeoutMs, long& result) {
    // Grows the vector, receives behind the bytes already there and shrinks it to what came: 100
    // bytes held and 40 received leave 140. On an end, error or time-out the old bytes remain as
    // they were. Growing may move the storage, so pointers into it must be taken afterwards.
    std::size_t had = into.size();
    into.resize(had + receiveChunk);
    result = over.receive(into.data() + had, receiveChunk, timeoutMs);
    into.resize(had + (result > 0 ? static_cast<std::size_t>(result) : 0));
    return result > 0;
}

// The codes are signed HRESULT constants, so each is cast to match the unsigned error.
std::string chainFailure(DWORD error) {
    switch (error) {
    case static_cast<DWORD>(CERT_E_EXPIRED):
        return "certificate: expired or not yet valid";
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
        return "certificate: host name mismatch";
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
        return "certificate: untrusted root";
    case static_cast<DWORD>(CERT_E_CHAINING):
        return "certificate: no chain to a trusted root";
    case static_cast<DWORD>(CERT_E_WRONG_USAGE):
        return "certificate: not for servers";
    case static_cast<DWORD>(CRYPT_E_REVOKED):
        return "certificate: revoked";
    default:
        return statusText("certificate not trusted", static_cast<long>(error));
    }
}

// The four bytes of a dotted IPv4 address ("a.b.c.d", each 0-255), or false.
bool dottedAddress(const char* host, unsigned char out[4]) {
    for (int part = 0; part < 4; ++part) {
        if (*host < '0' || *host > '9') return false;
        unsigned value = 0;
        int digits = 0;
        for (; *host >= '0' && *host <= '9'; ++host) {
            value = value * 10 + static_cast<unsigned>(*host - '0');
            if (++digits > 3 || value > 255) return false;
        }
        out[part] = static_cast<unsigned char>(value);
        if (part < 3 && *host++ != '.') return false;
    }
    return *host == 0;
}

// Whether the certificate's alternative names hold the address.
bool namesAddress(PCCERT_CONTEXT certificate, const unsigned char address[4]) {
    PCERT_EXTENSION names =
        CertFindExtension(szOID_SUBJECT_ALT_NAME2, certificate->pCertInfo->cExtension,
                          certificate->pCertInfo->rgExtension);
    if (!names) return false;
    CERT_ALT_NAME_INFO* info = nullptr;
    DWORD size = 0;
    // CRYPT_DECODE_ALLOC_FLAG has the call allocate info, to be released with LocalFree.
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, names->Value.pbData,
                             names->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &info, &size))
        return false;
    bool found = false;
    for (DWORD i = 0; i < info->cAltEntry; ++i) {
        const CERT_ALT_NAME_ENTRY& entry = info->rgAltEntry[i];
        // An IPv4 entry holds four bytes in the order dottedAddress writes them; an IPv6 entry has
        // sixteen and is passed over.
        if (entry.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS && entry.IPAddress.cbData == 4 &&
            std::memcmp(entry.IPAddress.pbData, address, 4) == 0)
            found = true;
    }
    LocalFree(info);
    return found;
}

// Several bits can be set at once and the first match names the reason: a chain that is both
// expired and without a trusted root is reported as expired.
std::string trustFailure(DWORD status) {
    if (status & CERT_TRUST_IS_NOT_TIME_VALID)
        return chainFailure(static_cast<DWORD>(CERT_E_EXPIRED));
    if (status & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN))
        return chainFailure(static_cast<DWORD>(CERT_E_UNTRUSTEDROOT));
    if (status & CERT_TRUST_IS_REVOKED) return chainFailure(static_cast<DWORD>(CRYPT_E_REVOKED));
    if (status & CERT_TRUST_IS_NOT_VALID_FOR_USAGE)
        return chainFailure(static_cast<DWORD>(CERT_E_WRONG_USAGE));
    return statusText("certificate: chain not valid", static_cast<long>(status));
}

// The server's certificate: a chain to a trusted root, for server use, naming
// `host`. The chain's own status is looked at besides the SSL policy, which
// some systems let pass a chain that ends before a trusted root. A dotted
// address must be among the certificate's address names (the policy compares
// host names only).
bool verifyServer(CtxtHandle& context, const char* host, std::string& reason) {
    // The query hands over a reference to the certificate, released at the end whatever the
    // outcome. That is why the later checks form one chain of branches and do not return early.
    PCCERT_CONTEXT certificate = nullptr;
    if (QueryContextAttributesA(&context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) !=
            SEC_E_OK ||
        !certificate) {
        reason = "certificate: none from the server";
        return false;
    }
    unsigned char address[4];
    bool byAddress = dottedAddress(host, address);
    // A writable array, because the usage list takes non-const strings.
    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    LPSTR usages[] = {serverAuth};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    bool ok = false;
    wchar_t name[256];
    // The certificate's own store holds the intermediate certificates the server sent, which may
    // be needed to build the chain.
    if (!CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara,
                                 0, nullptr, &chain)) {
        reason = "certificate: no chain";
    } else if (chain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR) {
        reason = trustFailure(chain->TrustStatus.dwErrorStatus);
    } else if (MultiByteToWideChar(CP_ACP, 0, host, -1, name, 256) <= 0) {
        reason = "bad host name";
    } else {
        HTTPSPolicyCallbackData https{};
        https.cbStruct = sizeof https;
        https.dwAuthType = AUTHTYPE_SERVER;
        // For a dotted address the policy skips its name comparison, and namesAddress below makes
        // it instead. Both belong together: without the later check any trusted certificate would
        // pass for an address.
        https.fdwChecks = byAddress ? nameCheckedHere : 0;
        https.pwszServerName = name;
        CERT_CHAIN_POLICY_PARA policy{};
        policy.cbSize = sizeof policy;
        policy.pvExtraPolicyPara = &https;
        CERT_CHAIN_POLICY_STATUS status{};
        status.cbSize = sizeof status;
        // The return value says only whether the check ran; its verdict is in status.dwError.
        if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status))
            reason = "certificate: the check could not run";
        else if (status.dwError != 0)
            reason = chainFailure(status.dwError);
        else if (byAddress && !namesAddress(certificate, address))
            reason = chainFailure(static_cast<DWORD>(CERT_E_CN_NO_MATCH));
        else
            ok = true;
    }
    if (chain) CertFreeCertificateChain(chain);
    CertFreeCertificateContext(certificate);
    return ok;
}

// Allows TLS 1.2 only, as a client, and keeps Schannel from offering a client certificate of its
// own choice. On success the caller owns the handle.
SECURITY_STATUS acquireCredentials(CredHandle& out) {
    SCHANNEL_CRED settings{};
    settings.dwVersion = SCHANNEL_CRED_VERSION;
    settings.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    settings.dwFlags =
        SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
    // A writable array, since the call takes a non-const package name.
    char package[] = UNISP_NAME_A;
    return AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &settings,
                                     nullptr, nullptr, &out, nullptr);
}

// Schannel keeps the sessions of a credentials handle for resumption. One
// handle per host and port lets a later connection resume with the same
// server and no other; the server's chain is checked again after every
// handshake all the same. The handles live as long as the process; the update
// thread and the internet check's thread both take them, hence the lock.
class CredentialsCache {
  public:
    // The endpoint's handle, or null when there is none and no room for one.
    CredHandle* forEndpoint(const std::string& endpoint) {
        // Held through the acquisition too, so two threads asking for the same new endpoint cannot
        // both add it.
        std::lock_guard<std::mutex> hold(lock_);
        for (Entry& entry : entries_)
            if (entry.endpoint == endpoint) return &entry.credentials;
        // Nothing is evicted, because sessions keep pointers to the entries. Once 32 endpoints are
        // held, a new one gets null and handshake falls back to credentials of its own.
        if (entries_.size() >= maxEntries) return nullptr;
        CredHandle credentials{};
        // A failure is not stored, so the next request for the endpoint tries again.
        if (acquireCredentials(credentials) != SEC_E_OK) return nullptr;
        entries_.push_back(Entry{endpoint, credentials}); // a deque keeps earlier addresses
        return &entries_.back().credentials;
    }

  private:
    struct Entry {
        // Host and port as handshake joins them, such as "example.org:443"; the comparison is
        // case-sensitive.
        std::string endpoint;
        CredHandle credentials;
    };
    static constexpr std::size_t maxEntries = 32;
    std::mutex lock_;
    std::deque<Entry> entries_;
};

CredentialsCache& credentialsCache() {
    // Created on first use; the language makes that initialization safe between threads.
    static CredentialsCache cache;
    return cache;
}

} // namespace

TlsSession::TlsSession() : state_(std::make_unique<State>()) {}

// Defined here, where State is complete, as the unique_ptr needs for deleting it.
TlsSession::~TlsSession() = default;

bool TlsSession::active() const {
    return state_->ready;
}

void TlsSession::reset() {
    state_->drop();
}

// True when the handshake took up an earlier session of the same credentials handle. Without a
// finished handshake, or when the query fails, it is false.
bool TlsSession::resumed() const {
    if (!state_->ready) return false;
    SecPkgContext_SessionInfo info{};
    return QueryContextAttributesA(&state_->context, SECPKG_ATTR_SESSION_INFO, &info) == SEC_E_OK &&
           (info.dwFlags & SSL_SESSION_RECONNECT) != 0;
}

// Drops any earlier session, then trades tokens with the server until Schannel reports completion,
// and finally checks the certificate. Each failure sets reason and leaves the session inactive.
// timeoutMs applies to each receive, not to the handshake as a whole.
bool TlsSession::handshake(TlsTransport& over, const char* host, std::uint16_t port, int timeoutMs,
                           std::string& reason) {
    reset();
    State& s = *state_;
    s.over = &over;
    s.credentials = credentialsCache().forEndpoint(std::string(host) + ":" + std::to_string(port));
    SECURITY_STATUS status = SEC_E_OK;
    if (!s.credentials) {
        // No shared handle was to be had, so this session gets its own, which drop later frees. It
        // cannot resume earlier sessions.
        status = acquireCredentials(s.ownCredentials);
        if (status != SEC_E_OK) {
            reason = statusText("no TLS credentials", status);
            return false;
        }
        s.haveOwnCredentials = true;
        s.credentials = &s.ownCredentials;
    }

    // A writable copy with its terminator, as the SSPI call takes a non-const name.
    std::vector<char> name(host, host + std::strlen(host) + 1);
    bool first = true;
    bool needMore = false;
    for (;;) {
        // Skipped in the first round, where the client speaks first, and whenever bytes already
        // received may hold the next message.
        if (needMore) {
            long got = 0;
            if (!receiveMore(over, s.incoming, timeoutMs, got)) {
                reason = got == socketTimedOut ? "no answer to the TLS handshake"
                                               : "connection closed in the TLS handshake";
                reset();
                return false;
            }
        }
        // Built anew in each round, since receiveMore may have moved the bytes. Schannel marks the
        // second buffer as SECBUFFER_EXTRA when it did not use all the input.
        SecBuffer in[2] = {
            {static_cast<unsigned long>(s.incoming.size()), SECBUFFER_TOKEN, s.incoming.data()},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
        SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
        SecBufferDesc outDesc{SECBUFFER_VERSION, 1, out};
        unsigned long attributes = 0;
        // The first call has no context and no input and creates s.context; later calls pass that
        // context back in with the server's bytes.
        status = InitializeSecurityContextA(
            s.credentials, first ? nullptr : &s.context, name.data(), requestFlags, 0, 0,
            first ? nullptr : &inDesc, 0, first ? &s.context : nullptr, &outDesc, &attributes,
            nullptr);
        // From here on drop must delete the context. A first call that failed created none.
        if (first && (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED ||
                      status == SEC_E_INCOMPLETE_MESSAGE))
            s.haveContext = true;
        first = false;
        // The message is not whole yet. The bytes are kept, more are added behind them and the
        // same message is offered again.
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            needMore = true;
            continue;
        }
        // Sent before the status is judged, because a failed step can still produce an alert for
        // the server, and the last successful step can produce a token too.
        if (!sendToken(over, out[0])) {
            reason = "connection closed in the TLS handshake";
            reset();
            return false;
        }
        if (status == SEC_I_INCOMPLETE_CREDENTIALS) {
            reason = "the server asks for a client certificate";
            reset();
            return false;
        }
        if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED) {
            reason = statusText("TLS handshake failed", status);
            reset();
            return false;
        }
        // Bytes beyond the handshake message stay for what follows.
        if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
            s.incoming.erase(s.incoming.begin(),
                             s.incoming.end() - static_cast<std::ptrdiff_t>(in[1].cbBuffer));
        else
            s.incoming.clear();
        // Anything still in incoming follows the handshake and is left for receive to decrypt.
        if (status == SEC_E_OK) break;
        // If 300 of 1500 bytes were extra, those 300 are tried next without a receive. Waiting for
        // more at that point could time out with the message already here.
        needMore = s.incoming.empty();
    }
    // The keys are agreed by now, but no caller's data has been sent: ready is still false.
    if (!verifyServer(s.context, host, reason) ||
        QueryContextAttributesA(&s.context, SECPKG_ATTR_STREAM_SIZES, &s.sizes) != SEC_E_OK) {
        // verifyServer gives a reason for each failure, so an empty one means that the sizes query
        // failed.
        if (reason.empty()) reason = "TLS session sizes unknown";
        reset();
        return false;
    }
    s.ready = true;
    return true;
}

// Cuts the data into records and sends each one whole. On false, earlier records may already have
// gone out. A count of 0 sends nothing and succeeds.
bool TlsSession::sendAll(const void* data, std::size_t count) {
    State& s = *state_;
    if (!s.ready) return false;
    const char* p = static_cast<const char*>(data);
    // One buffer with room for the largest record, used again for each chunk.
    std::vector<char> record(s.sizes.cbHeader + s.sizes.cbMaximumMessage + s.sizes.cbTrailer);
    while (count > 0) {
        // With a maximum of 16384, 40000 bytes go out as 16384, 16384 and 7232.
        std::size_t chunk = count < s.sizes.cbMaximumMessage ? count : s.sizes.cbMaximumMessage;
        // EncryptMessage works in place, so the copy keeps the caller's data unchanged.
        std::memcpy(record.data() + s.sizes.cbHeader, p, chunk);
        // The trailer starts right after the chunk, not after the largest message, so a short
        // record is still one continuous run of bytes.
        SecBuffer buffers[4] = {
            {s.sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
            {static_cast<unsigned long>(chunk), SECBUFFER_DATA, record.data() + s.sizes.cbHeader},
            {s.sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + s.sizes.cbHeader + chunk},
            {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        if (EncryptMessage(&s.context, 0, &desc, 0) != SEC_E_OK) return false;
        // Read back after encryption, because the trailer may turn out shorter than the room given
        // to it.
        std::size_t total = buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;
        if (!s.over->sendAll(record.data(), total)) return false;
        p += chunk;
        count -= chunk;
    }
    return true;
}

// Returns the bytes copied, 0 at the server's proper end of the session or for a size of 0, or
// else socketTimedOut or socketError. Each round tries decrypted text first, then the bytes held,
// and only then the transport.
long TlsSession::receive(void* buffer, std::size_t size, int timeoutMs, bool peek) {
    State& s = *state_;
    if (!s.ready) return socketError;
    if (size == 0) return 0;
    for (;;) {
        std::size_t left = s.plain.size() - s.plainTaken;
        if (left > 0) {
            // May return less than size: one call never waits to fill the buffer. With 1000 bytes
            // held and a size of 300, it returns 300 and leaves 700.
            std::size_t n = size < left ? size : left;
            std::memcpy(buffer, s.plain.data() + s.plainTaken, n);
            // A peek does not advance, so the next call sees the same bytes.
            if (!peek) s.plainTaken += n;
            if (s.plainTaken == s.plain.size()) {
                s.plain.clear();
                s.plainTaken = 0;
            }
            return static_cast<long>(n);
        }
        // Comes before any receive, because a whole record may already be here and the server may
        // send nothing more until it is answered.
        if (!s.incoming.empty()) {
            // Schannel takes the record in the first buffer and needs the three empty ones to
            // report its header, text, trailer and any bytes beyond the record.
            SecBuffer buffers[4] = {
                {static_cast<unsigned long>(s.incoming.size()), SECBUFFER_DATA, s.incoming.data()},
                {0, SECBUFFER_EMPTY, nullptr},
                {0, SECBUFFER_EMPTY, nullptr},
                {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
            SECURITY_STATUS status = DecryptMessage(&s.context, &desc, 0, nullptr);
            if (status == SEC_E_OK) {
                // The text is decrypted inside incoming, so incoming must stay untouched until the
                // loop has copied it to plain. The surplus is therefore gathered apart and swapped
                // in afterwards.
                std::vector<char> extra;
                for (SecBuffer& b : buffers) {
                    const char* at = static_cast<const char*>(b.pvBuffer);
                    if (b.BufferType == SECBUFFER_DATA && b.cbBuffer > 0)
                        s.plain.insert(s.plain.end(), at, at + b.cbBuffer);
                    else if (b.BufferType == SECBUFFER_EXTRA && b.cbBuffer > 0)
                        extra.assign(s.incoming.end() - static_cast<std::ptrdiff_t>(b.cbBuffer),
                                     s.incoming.end());
                }
                s.incoming.swap(extra);
                // A record may carry no text; the next round then tries the surplus or receives
                // more.
                continue;
            }
            // The server's end of the session.
            if (status == SEC_I_CONTEXT_EXPIRED) return 0;
            // An incomplete record stays in incoming and falls through to the receive below.
            if (status != SEC_E_INCOMPLETE_MESSAGE) return socketError;
        }
        long got = 0;
        // After a time-out the partial record is still held, so a later call can carry on with it.
        if (!receiveMore(*s.over, s.incoming, timeoutMs, got))
            // A connection cut without the TLS end may be a cut body.
            return got == socketTimedOut ? socketTimedOut : socketError;
    }
}

} // namespace platform
