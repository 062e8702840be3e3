// TLS on OpenSSL. The session talks to its transport through a BIO of its own,
// so that receives keep the connection's time limit and a close from another
// thread ends a blocked handshake or receive.
#include "platform/Tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "platform/Sockets.h"

namespace platform {

struct TlsSession::State {
    SSL* ssl = nullptr;
    TlsTransport* over = nullptr;
    int timeoutMs = 0;
    bool timedOut = false;
    bool ended = false; // the transport reported the end of the connection

    ~State() { drop(); }
    void drop() {
        if (ssl) SSL_free(ssl); // frees the BIO too
        ssl = nullptr;
    }
};

namespace {

int bioWrite(BIO* bio, const char* data, int count) {
    auto* state = static_cast<TlsSession::State*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    if (count <= 0) return 0;
    return state->over->sendAll(data, static_cast<std::size_t>(count)) ? count : -1;
}

int bioRead(BIO* bio, char* buffer, int size) {
    auto* state = static_cast<TlsSession::State*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    if (size <= 0) return 0;
    long n = state->over->receive(buffer, static_cast<std::size_t>(size), state->timeoutMs);
    if (n > 0) return static_cast<int>(n);
    if (n == 0) state->ended = true;
    if (n == socketTimedOut) state->timedOut = true;
    return n == 0 ? 0 : -1;
}

long bioControl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD* transportMethod() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zolk transport");
        BIO_meth_set_write(m, bioWrite);
        BIO_meth_set_read(m, bioRead);
        BIO_meth_set_ctrl(m, bioControl);
        return m;
    }();
    return method;
}

// One context for the process: the trusted roots (the system's bundle, or
// SSL_CERT_FILE / SSL_CERT_DIR when set) are read once, not per connection.
SSL_CTX* clientContext() {
    static SSL_CTX* context = [] {
        SSL_CTX* c = SSL_CTX_new(TLS_client_method());
        if (!c) return c;
        SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
        SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_default_verify_paths(c);
        return c;
    }();
    return context;
}

std::string lastError(const char* fallback) {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

} // namespace

TlsSession::TlsSession() : state_(std::make_unique<State>()) {}

TlsSession::~TlsSession() = default;

bool TlsSession::active() const {
    return state_->ssl != nullptr;
}

void TlsSession::reset() {
    state_->drop();
}

bool TlsSession::handshake(TlsTransport& over, const char* host, int timeoutMs,
                           std::string& reason) {
    reset();
    ERR_clear_error();
    State& s = *state_;
    s.over = &over;
    s.timeoutMs = timeoutMs;
    s.timedOut = s.ended = false;
    SSL_CTX* context = clientContext();
    if (!context || !(s.ssl = SSL_new(context))) {
        reason = lastError("no TLS context");
        return false;
    }
    X509_VERIFY_PARAM* check = SSL_get0_param(s.ssl);
    // A dotted address is checked against the certificate's addresses; a name
    // against its names, and is sent as the server name.
    if (!X509_VERIFY_PARAM_set1_ip_asc(check, host)) {
        X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (!X509_VERIFY_PARAM_set1_host(check, host, 0) ||
            !SSL_set_tlsext_host_name(s.ssl, host)) {
            reason = "bad host name";
            reset();
            return false;
        }
    }
    BIO* bio = BIO_new(transportMethod());
    if (!bio) {
        reason = lastError("no TLS transport");
        reset();
        return false;
    }
    BIO_set_data(bio, &s);
    BIO_set_init(bio, 1);
    SSL_set_bio(s.ssl, bio, bio);
    if (SSL_connect(s.ssl) == 1) return true;
    long verified = SSL_get_verify_result(s.ssl);
    if (verified != X509_V_OK)
        reason = std::string("certificate: ") + X509_verify_cert_error_string(verified);
    else if (s.timedOut)
        reason = "no answer to the TLS handshake";
    else
        reason =
            lastError(s.ended ? "connection closed in the TLS handshake" : "TLS handshake failed");
    reset();
    return false;
}

bool TlsSession::sendAll(const void* data, std::size_t count) {
    State& s = *state_;
    if (!s.ssl) return false;
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        int chunk = count > 1u << 30 ? 1 << 30 : static_cast<int>(count);
        int n = SSL_write(s.ssl, p, chunk);
        if (n <= 0) {
            ERR_clear_error();
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

long TlsSession::receive(void* buffer, std::size_t size, int timeoutMs, bool peek) {
    State& s = *state_;
    if (!s.ssl) return socketError;
    if (size == 0) return 0;
    s.timeoutMs = timeoutMs;
    s.timedOut = false;
    int want = size > 1u << 30 ? 1 << 30 : static_cast<int>(size);
    int n = peek ? SSL_peek(s.ssl, buffer, want) : SSL_read(s.ssl, buffer, want);
    if (n > 0) return n;
    int error = SSL_get_error(s.ssl, n);
    ERR_clear_error();
    // Only the server's TLS end is an end; a cut connection may be a cut body.
    if (error == SSL_ERROR_ZERO_RETURN) return 0;
    return s.timedOut ? socketTimedOut : socketError;
}

} // namespace platform
