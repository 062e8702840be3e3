/*
 * Forwards begin, update and end, in that order, to the state's hash and records whether a digest
 * came out.
 */
#include "core/Md5.h"

void md5Begin(Md5State& state) {
    state.finished = 0;
    state.hash.begin();
}

void md5Update(Md5State& state, const void* bytes, std::size_t count) {
    state.hash.update(bytes, count);
}

void md5End(unsigned char digest[16], Md5State& state) {
    state.finished = state.hash.end(digest) ? 1 : 0;
}
