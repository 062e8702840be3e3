/*
 * Computes an MD5 digest through CryptoAPI, in the order begin, any number of updates, end. The
 * provider and hash handles are kept as pointers, where null means not held.
 */
#include "platform/Md5Hash.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <wincrypt.h>

namespace platform {

Md5Hash::~Md5Hash() {
    reset();
}

// The hash goes before the provider it was made from. Nulling both lets reset run again without a
// second release.
void Md5Hash::reset() {
    if (hash_) CryptDestroyHash(reinterpret_cast<HCRYPTHASH>(hash_));
    if (provider_) CryptReleaseContext(reinterpret_cast<HCRYPTPROV>(provider_), 0);
    hash_ = nullptr;
    provider_ = nullptr;
}

bool Md5Hash::begin() {
    reset();
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return false;
    provider_ = reinterpret_cast<void*>(provider);
    HCRYPTHASH hash = 0;
    // On failure the provider stays held until the next reset or the destructor.
    if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) return false;
    hash_ = reinterpret_cast<void*>(hash);
    return true;
}

void Md5Hash::update(const void* data, std::size_t count) {
    if (!hash_) return;
    const BYTE* p = static_cast<const BYTE*>(data);
    while (count > 0) {
        // CryptHashData takes a DWORD length, so larger input goes in pieces of 1 GiB.
        DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        CryptHashData(reinterpret_cast<HCRYPTHASH>(hash_), p, chunk, 0);
        p += chunk;
        count -= chunk;
    }
}

bool Md5Hash::end(unsigned char digest[16]) {
    bool ok = false;
    if (hash_) {
        DWORD size = 16;
        ok = CryptGetHashParam(reinterpret_cast<HCRYPTHASH>(hash_), HP_HASHVAL, digest, &size, 0) &&
             size == 16;
    }
    reset();
    return ok;
}

} // namespace platform
