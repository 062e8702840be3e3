// TLS on OpenSSL. The session talks to its transport through a BIO of its own,
// so that receives keep the connection's time limit and a close from another
// thread ends a blocked handshake or receive.
#include "platform/Tls.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/Sockets.h"
#include "platform/posix/OpenSsl.h"

namespace platform {

namespace {

// libssl, loaded by the first handshake, which fails without it: everything
// else runs only once a handshake began.
const openssl::Ssl& tls() {
    return *openssl::ssl();
}

} // namespace

struct TlsSession::State {
    SSL* ssl = nullptr;
    TlsTransport* over = nullptr;
    int timeoutMs = 0;
    bool timedOut = false;
    bool ended = false;   // the transport reported the end of the connection
    std::string endpoint; // "host:port", the key of the sessions kept for resumption

    ~State() { drop(); }
    void drop() {
        // A connection left without the TLS end (a body read to its length,
        // a closed socket) keeps its session good for resumption, as TLS 1.1
        // and later allow; a fatal alert has already spoilt it.
        if (ssl) tls().SSL_set_shutdown(ssl, tls().SSL_get_shutdown(ssl) | SSL_SENT_SHUTDOWN);
        if (ssl) tls().SSL_free(ssl); // frees the BIO too
        ssl = nullptr;
    }
};

namespace {

int bioWrite(BIO* bio, const char* data, int count) {
    auto* state = static_cast<TlsSession::State*>(tls().BIO_get_data(bio));
    tls().BIO_clear_flags(bio, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    if (count <= 0) return 0;
    return state->over->sendAll(data, static_cast<std::size_t>(count)) ? count : -1;
}

int bioRead(BIO* bio, char* buffer, int size) {
    auto* state = static_cast<TlsSession::State*>(tls().BIO_get_data(bio));
    tls().BIO_clear_flags(bio, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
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
        BIO_METHOD* m =
            tls().BIO_meth_new(tls().BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zolk transport");
        tls().BIO_meth_set_write(m, bioWrite);
        tls().BIO_meth_set_read(m, bioRead);
        tls().BIO_meth_set_ctrl(m, bioControl);
        return m;
    }();
    return method;
}

// The sessions that servers offered for resumption, by endpoint. The update
// thread and the internet check's thread both start sessions, hence the lock.
// A TLS 1.3 ticket is used once (the server sends fresh ones with each
// session); an older session stays until a newer one for its endpoint.
class SessionCache {
  public:
    ~SessionCache() {
        for (auto& entry : entries_)
            tls().SSL_SESSION_free(entry.second);
    }
    // A session for `endpoint` that the caller must free, or null.
    SSL_SESSION* take(const std::string& endpoint) {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first != endpoint) continue;
            SSL_SESSION* session = it->second;
            if (tls().SSL_SESSION_get_protocol_version(session) >= TLS1_3_VERSION)
                entries_.erase(it);
            else
                tls().SSL_SESSION_up_ref(session);
            return session;
        }
        return nullptr;
    }
    // Keeps `session` (the reference passes here) as the newest for `endpoint`.
    void keep(const std::string& endpoint, SSL_SESSION* session) {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first != endpoint) continue;
            tls().SSL_SESSION_free(it->second);
            entries_.erase(it);
            break;
        }
        if (entries_.size() >= maxEntries) {
            tls().SSL_SESSION_free(entries_.front().second);
            entries_.erase(entries_.begin());
        }
        entries_.emplace_back(endpoint, session);
    }

  private:
    static constexpr std::size_t maxEntries = 32;
    std::mutex lock_;
    std::vector<std::pair<std::string, SSL_SESSION*>> entries_; // oldest first
};

SessionCache& sessionCache() {
    static SessionCache cache;
    return cache;
}

// Where a connection's State hangs on its SSL, for the new-session callback.
int stateIndex() {
    static int index =
        tls().CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL, 0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// A session from the server: kept when its certificate passed every check
// (a failed check ends the handshake before any session exists).
int keepNewSession(SSL* ssl, SSL_SESSION* session) {
    auto* state = static_cast<TlsSession::State*>(tls().SSL_get_ex_data(ssl, stateIndex()));
    if (!state || state->endpoint.empty() || tls().SSL_get_verify_result(ssl) != X509_V_OK)
        return 0;
    sessionCache().keep(state->endpoint, session);
    return 1; // the reference is the cache's now
}

// One context for the process: the trusted roots (the system's bundle, or
// SSL_CERT_FILE / SSL_CERT_DIR when set) are read once, not per connection.
SSL_CTX* clientContext() {
    static SSL_CTX* context = [] {
        SSL_CTX* c = tls().SSL_CTX_new(tls().TLS_client_method());
        if (!c) return c;
        tls().SSL_CTX_ctrl(c, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
        tls().SSL_CTX_set_verify(c, SSL_VERIFY_PEER, nullptr);
        tls().SSL_CTX_set_default_verify_paths(c);
        tls().SSL_CTX_ctrl(c, SSL_CTRL_SET_SESS_CACHE_MODE,
                           SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE, nullptr);
        tls().SSL_CTX_sess_set_new_cb(c, keepNewSession);
        return c;
    }();
    return context;
}

std::string lastError(const char* fallback) {
    unsigned long code = tls().ERR_get_error();
    tls().ERR_clear_error();
    if (code == 0) return fallback;
    char text[256];
    tls().ERR_error_string_n(code, text, sizeof text);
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

bool TlsSession::resumed() const {
    return state_->ssl != nullptr && tls().SSL_session_reused(state_->ssl) == 1;
}

bool TlsSession::handshake(TlsTransport& over, const char* host, std::uint16_t port, int timeoutMs,
                           std::string& reason) {
    reset();
    if (!openssl::ssl()) {
        reason = "no TLS library";
        return false;
    }
    tls().ERR_clear_error();
    State& s = *state_;
    s.over = &over;
    s.timeoutMs = timeoutMs;
    s.timedOut = s.ended = false;
    SSL_CTX* context = clientContext();
    if (!context || !(s.ssl = tls().SSL_new(context))) {
        reason = lastError("no TLS context");
        return false;
    }
    X509_VERIFY_PARAM* check = tls().SSL_get0_param(s.ssl);
    // A dotted address is checked against the certificate's addresses; a name
    // against its names, and is sent as the server name.
    if (!tls().X509_VERIFY_PARAM_set1_ip_asc(check, host)) {
        tls().X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (!tls().X509_VERIFY_PARAM_set1_host(check, host, 0) ||
            !tls().SSL_ctrl(s.ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                            const_cast<char*>(host))) {
            reason = "bad host name";
            reset();
            return false;
        }
    }
    BIO* bio = tls().BIO_new(transportMethod());
    if (!bio) {
        reason = lastError("no TLS transport");
        reset();
        return false;
    }
    tls().BIO_set_data(bio, &s);
    tls().BIO_set_init(bio, 1);
    tls().SSL_set_bio(s.ssl, bio, bio);
    s.endpoint = std::string(host) + ":" + std::to_string(port);
    tls().SSL_set_ex_data(s.ssl, stateIndex(), &s);
    if (SSL_SESSION* earlier = sessionCache().take(s.endpoint)) {
        tls().SSL_set_session(s.ssl, earlier);
        tls().SSL_SESSION_free(earlier); // the SSL holds its own reference
    }
    if (tls().SSL_connect(s.ssl) == 1) return true;
    long verified = tls().SSL_get_verify_result(s.ssl);
    if (verified != X509_V_OK)
        reason = std::string("certificate: ") + tls().X509_verify_cert_error_string(verified);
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
        int n = tls().SSL_write(s.ssl, p, chunk);
        if (n <= 0) {
            tls().ERR_clear_error();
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
    int n = peek ? tls().SSL_peek(s.ssl, buffer, want) : tls().SSL_read(s.ssl, buffer, want);
    if (n > 0) return n;
    int error = tls().SSL_get_error(s.ssl, n);
    tls().ERR_clear_error();
    // Only the server's TLS end is an end; a cut connection may be a cut body.
    if (error == SSL_ERROR_ZERO_RETURN) return 0;
    return s.timedOut ? socketTimedOut : socketError;
}

} // namespace platform
