/*
 * Computes an MD5 digest through libcrypto's function table: begin, any number of updates, then
 * end.
 */
#include "platform/Md5Hash.h"

#include "platform/posix/OpenSsl.h"

namespace platform {

// A hash exists only once libcrypto is loaded, so its table is there whenever
// hash_ is set.

Md5Hash::~Md5Hash() {
    reset();
}

void Md5Hash::reset() {
    if (hash_) openssl::crypto()->EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(hash_));
    hash_ = nullptr;
    provider_ = nullptr;
}

bool Md5Hash::begin() {
    reset();
    const openssl::Crypto* api = openssl::crypto();
    if (!api) return false;
    EVP_MD_CTX* ctx = api->EVP_MD_CTX_new();
    if (!ctx) return false;
    // The context is not in hash_ yet, so reset would not free it.
    if (api->EVP_DigestInit_ex(ctx, api->EVP_md5(), nullptr) != 1) {
        api->EVP_MD_CTX_free(ctx);
        return false;
    }
    hash_ = ctx;
    return true;
}

void Md5Hash::update(const void* data, std::size_t count) {
    // Without a successful begin the data is ignored, and end reports the failure.
    if (hash_) openssl::crypto()->EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(hash_), data, count);
}

bool Md5Hash::end(unsigned char digest[16]) {
    bool ok = false;
    if (hash_) {
        unsigned int n = 0;
        auto* ctx = static_cast<EVP_MD_CTX*>(hash_);
        ok = openssl::crypto()->EVP_DigestFinal_ex(ctx, digest, &n) == 1 && n == 16;
    }
    // Success or not, the state is gone: the next digest needs its own begin.
    reset();
    return ok;
}

} // namespace platform
