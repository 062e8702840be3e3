#pragma once
// OpenSSL, loaded on its first use rather than with the program: most cycles
// need neither TLS nor an MD5 (the file-state cache answers the archives'
// digests), and loading the two libraries with the program cost every start
// about 0.6 ms of relocations.
//
// The declarations are OpenSSL's own headers; only the calls go through the
// tables below. Their members bear the functions' names, so a call reads as
// usual: `ssl->SSL_new(context)`. OpenSSL's function-like macros expand to
// calls of the linked functions and are written out through their functions
// here (SSL_ctrl, SSL_CTX_ctrl, BIO_clear_flags, CRYPTO_get_ex_new_index).
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#define ZOLK_CRYPTO_FUNCTIONS(F)                                                                   \
    F(BIO_clear_flags)                                                                             \
    F(BIO_get_data)                                                                                \
    F(BIO_get_new_index)                                                                           \
    F(BIO_meth_new)                                                                                \
    F(BIO_meth_set_ctrl)                                                                           \
    F(BIO_meth_set_read)                                                                           \
    F(BIO_meth_set_write)                                                                          \
    F(BIO_new)                                                                                     \
    F(BIO_set_data)                                                                                \
    F(BIO_set_init)                                                                                \
    F(CRYPTO_get_ex_new_index)                                                                     \
    F(ERR_clear_error)                                                                             \
    F(ERR_error_string_n)                                                                          \
    F(ERR_get_error)                                                                               \
    F(EVP_DigestFinal_ex)                                                                          \
    F(EVP_DigestInit_ex)                                                                           \
    F(EVP_DigestUpdate)                                                                            \
    F(EVP_MD_CTX_free)                                                                             \
    F(EVP_MD_CTX_new)                                                                              \
    F(EVP_md5)                                                                                     \
    F(X509_VERIFY_PARAM_set1_host)                                                                 \
    F(X509_VERIFY_PARAM_set1_ip_asc)                                                               \
    F(X509_VERIFY_PARAM_set_hostflags)                                                             \
    F(X509_verify_cert_error_string)

#define ZOLK_SSL_FUNCTIONS(F)                                                                      \
    F(SSL_CTX_ctrl)                                                                                \
    F(SSL_CTX_new)                                                                                 \
    F(SSL_CTX_sess_set_new_cb)                                                                     \
    F(SSL_CTX_set_default_verify_paths)                                                            \
    F(SSL_CTX_set_verify)                                                                          \
    F(SSL_SESSION_free)                                                                            \
    F(SSL_SESSION_get_protocol_version)                                                            \
    F(SSL_SESSION_up_ref)                                                                          \
    F(SSL_connect)                                                                                 \
    F(SSL_ctrl)                                                                                    \
    F(SSL_free)                                                                                    \
    F(SSL_get0_param)                                                                              \
    F(SSL_get_error)                                                                               \
    F(SSL_get_ex_data)                                                                             \
    F(SSL_get_shutdown)                                                                            \
    F(SSL_get_verify_result)                                                                       \
    F(SSL_new)                                                                                     \
    F(SSL_peek)                                                                                    \
    F(SSL_read)                                                                                    \
    F(SSL_session_reused)                                                                          \
    F(SSL_set_bio)                                                                                 \
    F(SSL_set_ex_data)                                                                             \
    F(SSL_set_session)                                                                             \
    F(SSL_set_shutdown)                                                                            \
    F(SSL_write)                                                                                   \
    F(TLS_client_method)

namespace platform::openssl {

#define ZOLK_OPENSSL_MEMBER(name) decltype(&::name) name = nullptr;

// libcrypto's functions in use.
struct Crypto {
    ZOLK_CRYPTO_FUNCTIONS(ZOLK_OPENSSL_MEMBER)
};

// libssl's functions in use, with libcrypto's.
struct Ssl : Crypto {
    ZOLK_SSL_FUNCTIONS(ZOLK_OPENSSL_MEMBER)
};

#undef ZOLK_OPENSSL_MEMBER

// The tables, the libraries loaded by the first call (from any thread); null
// when a library or one of its functions is missing. Loaded libraries stay for
// the life of the process.
const Crypto* crypto();
const Ssl* ssl();

} // namespace platform::openssl
