/*
 * Turns text into a self-checking hexadecimal token and back. The CRC of the plain text heads the
 * token and does two jobs: its eight digits, as characters, start the cipher feedback, and after
 * deciphering they tell whether the text was a token at all. scrambleText relies on that check,
 * calling unscrambleText first so that a token is not scrambled again. Both directions run through
 * the same cfb routine, and any change to the key, the rounds or the digit case breaks tokens
 * already stored.
 */
#include "net/Scrambler.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/Crc32.h"
#include "core/Numbers.h"

namespace {

// The program's key. Changing it makes every stored token unreadable.
constexpr std::uint32_t key[8] = {0x5A6F6C6Bu, 0x9E3779B9u, 0x243F6A88u, 0x85A308D3u,
                                  0x13198A2Eu, 0x03707344u, 0xA4093822u, 0x299F31D0u};

std::uint32_t rotl11(std::uint32_t v) {
    return (v << 11) | (v >> 21);
}

std::uint32_t loadLe(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void storeLe(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// GOST 28147-89's round structure and key order, without its substitution step.
void encipherBlock(unsigned char block[8]) {
    std::uint32_t n1 = loadLe(block);
    std::uint32_t n2 = loadLe(block + 4);
    // One round mixes the key word into one half and then swaps the halves.
    auto round = [&](std::uint32_t k) {
        std::uint32_t t = n2 ^ rotl11(n1 + k);
        n2 = n1;
        n1 = t;
    };
    // The key runs forward three times and backward once, 24 + 8 = 32 rounds. The last one, with
    // key[0], stands apart below because it does not swap the halves.
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 8; ++i)
            round(key[i]);
    for (int i = 7; i >= 1; --i)
        round(key[i]);
    n2 ^= rotl11(n1 + key[0]);
    storeLe(block, n1);
    storeLe(block + 4, n2);
}

// Cipher feedback, 8-byte segments; a short last segment uses part of the state.
void cfb(unsigned char* data, std::size_t count, const unsigned char iv[8], bool decrypt) {
    // A working copy, so the caller's starting value is not altered.
    unsigned char state[8];
    std::memcpy(state, iv, 8);
    for (std::size_t at = 0; at < count; at += 8) {
        std::size_t n = count - at < 8 ? count - at : 8;
        // The state is enciphered in both directions; deciphering needs no inverse of the block
        // function, as the same XOR undoes itself.
        encipherBlock(state);
        for (std::size_t j = 0; j < n; ++j) {
            unsigned char in = data[at + j];
            data[at + j] = static_cast<unsigned char>(in ^ state[j]);
            // The cipher byte feeds back: the input when decrypting, the output otherwise.
            state[j] = decrypt ? in : data[at + j];
        }
    }
}

// Reverses the byte order: 0x11223344 becomes 0x44332211.
std::uint32_t byteSwap(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

void appendHexByte(std::string& out, unsigned char b) {
    static const char hex[] = "0123456789ABCDEF";
    out += hex[b >> 4];
    out += hex[b & 15];
}

} // namespace

int unscrambleText(Str& text) {
    if (text.empty()) return 1;
    // Eight characters are the CRC alone, with no enciphered byte after them.
    if (text.length <= 8) return 0;
    unsigned char iv[8];
    std::uint32_t prefix = 0;
    for (int i = 0; i < 8; ++i) {
        char c = text.chars[i];
        // The characters themselves start the cipher, and scrambleText used upper case; a
        // lower-case digit left as it is would decipher to something else.
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        int d = hexDigitValue(c);
        if (d < 0) return 0;
        iv[i] = static_cast<unsigned char>(c);
        prefix = prefix << 4 | static_cast<std::uint32_t>(d);
    }
    std::int32_t count = (text.length - 8) / 2;
    std::string plain(static_cast<std::size_t>(count), '\0');
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        parseNumberStr(text.substring(8 + 2 * i, 2, false), value, 16);
        plain[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    }
    auto* bytes = reinterpret_cast<unsigned char*>(plain.data());
    cfb(bytes, plain.size(), iv, true);
    // The token holds the CRC low byte first, while `prefix` was read high digit first: a CRC of
    // 0x11223344 is written "44332211" and read as 0x44332211, hence the swap. Only after this
    // match is `text` replaced.
    if (crc32Of(bytes, plain.size()) != byteSwap(prefix)) return 0;
    text = fromBytes(plain.data(), count, true);
    return 1;
}

int scrambleText(Str& text) {
    if (text.empty()) return 1;
    // Tried on a copy, because success replaces its argument with the plain text, and a valid
    // token has to stay as it is.
    Str copy = fromStr(text, true);
    if (unscrambleText(copy)) return 1;
    std::uint32_t crc = crc32Of(text.chars, static_cast<std::size_t>(text.length));
    std::string token;
    for (int i = 0; i < 4; ++i)
        appendHexByte(token, static_cast<unsigned char>(crc >> (8 * i)));
    // Eight digit characters, not the four CRC bytes. They depend on the plain text alone, so
    // equal texts give equal tokens.
    unsigned char iv[8];
    std::memcpy(iv, token.data(), 8);
    std::string cipher(text.chars, static_cast<std::size_t>(text.length));
    cfb(reinterpret_cast<unsigned char*>(cipher.data()), cipher.size(), iv, false);
    for (char c : cipher)
        appendHexByte(token, static_cast<unsigned char>(c));
    // Eight digits plus two for each byte: a text of 5 bytes gives 18 characters.
    text = fromBytes(token.data(), static_cast<std::int32_t>(token.size()), true);
    return 1;
}
