/*
 * Computes an MD5 digest through an OpenSSL context kept in `hash_`. `begin` starts afresh,
 * `update` adds data, and `end` gives the digest and frees the context, so each new digest needs
 * its own `begin`.
 */
#include "platform/Md5Hash.h"

#include <openssl/evp.h>

namespace platform {

Md5Hash::~Md5Hash() {
    reset();
}

void Md5Hash::reset() {
    if (hash_) EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(hash_));
    hash_ = nullptr;
    provider_ = nullptr;
}

bool Md5Hash::begin() {
    reset();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return false;
    if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        return false;
    }
    hash_ = ctx;
    return true;
}

void Md5Hash::update(const void* data, std::size_t count) {
    // Without a successful `begin` the data is ignored, and `end` then returns false.
    if (hash_) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(hash_), data, count);
}

bool Md5Hash::end(unsigned char digest[16]) {
    bool ok = false;
    if (hash_) {
        unsigned int n = 0;
        ok = EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(hash_), digest, &n) == 1 && n == 16;
    }
    reset();
    return ok;
}

} // namespace platform
