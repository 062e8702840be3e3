#pragma once
#include <cstddef>

namespace platform {

// MD5 through the system's cryptographic service: CryptoAPI on Windows
// (full RSA provider, verify-context mode), OpenSSL's EVP natively.
// Owns its provider and hash handles.
class Md5Hash {
  public:
    Md5Hash() = default;
    ~Md5Hash();
    Md5Hash(const Md5Hash&) = delete;
    Md5Hash& operator=(const Md5Hash&) = delete;

    // Acquires the provider and creates the hash; false when either fails.
    bool begin();
    void update(const void* data, std::size_t count);
    // Writes the 16-byte digest; false when there was no hash. Releases the handles.
    bool end(unsigned char digest[16]);

  private:
    void reset();
    void* provider_ = nullptr;
    void* hash_ = nullptr;
};

} // namespace platform
