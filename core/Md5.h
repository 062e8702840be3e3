#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/Md5Hash.h"

// MD5 from the system's cryptographic service. Not copyable: the state owns
// the service's provider and hash handles, released at md5End or destruction.
struct Md5State {
    platform::Md5Hash hash;
    std::uint32_t finished = 0; // 1 once md5End obtained the digest
};

// Clears the state and opens a hash; when the service refuses, the state holds
// no hash and the following calls do nothing.
void md5Begin(Md5State& state);
void md5Update(Md5State& state, const void* bytes, std::size_t count);
// Writes the 16-byte digest and sets `finished` when there was a hash and the
// service gave its value; otherwise `finished` stays 0 and the digest is not to
// be used. Releases the handles either way.
void md5End(unsigned char digest[16], Md5State& state);
