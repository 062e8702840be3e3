/*
 * Keeps a counted text that is either owned or borrowed. A change builds its result in a fresh
 * exact-size buffer and passes it to adopt(), which frees the old one; borrowing only sets pointer
 * and count. release() leads back to the shared empty text, not to null. equals, find and rfind
 * compare raw bytes by count, so zero bytes inside a text take part, while plain char pointers
 * without a count are measured with strlen.
 */
#include "core/Str.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Locale.h"

namespace {

// The shared text of every empty value. Never written: every change allocates.
char emptyText[1] = {0};

// Zero-filled, so the byte after the text is always the terminator.
char* allocateText(std::int32_t length) {
    char* p = static_cast<char*>(std::calloc(static_cast<std::size_t>(length) + 1, 1));
    if (!p) std::abort(); // out of memory: no caller could go on
    return p;
}

} // namespace

Str::Str() : chars(emptyText) {}

Str Str::borrow(const char* text) {
    return fromText(text, false);
}

Str Str::borrow(const char* bytes, std::int32_t count) {
    return fromBytes(bytes, count, false);
}

Str Str::borrow(const Str& other) {
    return fromStr(other, false);
}

Str::Str(const Str& other) : chars(emptyText) {
    assign(other);
}

// `other` ends with `owned` 0 and the shared empty text, so its destructor does not free the
// buffer that moved here.
Str::Str(Str&& other) noexcept
    : length(std::exchange(other.length, 0)), chars(std::exchange(other.chars, emptyText)),
      owned(std::exchange(other.owned, 0)) {}

Str& Str::operator=(Str&& other) noexcept {
    // Without this test a self-move would release the text before taking it over.
    if (this != &other) {
        release();
        length = std::exchange(other.length, 0);
        chars = std::exchange(other.chars, emptyText);
        owned = std::exchange(other.owned, 0);
    }
    return *this;
}

// `buffer` must come from allocateText, because release() returns it with free. The old text is
// gone after the first line, so callers copy what they need out of `chars` before they call.
void Str::adopt(char* buffer, std::int32_t newLength) {
    release();
    if (newLength == 0) {
        // An empty value never holds an allocation.
        std::free(buffer);
        return;
    }
    chars = buffer;
    length = newLength;
    owned = 1;
}

void Str::assign(const Str& other) {
    if (this == &other) return;
    if (other.owned) {
        char* p = allocateText(other.length);
        std::memcpy(p, other.chars, static_cast<std::size_t>(other.length));
        adopt(p, other.length);
    } else {
        release();
        chars = other.chars;
        length = other.length;
        owned = 0;
    }
}

void Str::assignText(const char* text) {
    if (!text) {
        release();
        return;
    }
    auto n = static_cast<std::int32_t>(std::strlen(text));
    // The copy is finished before adopt() frees the old buffer, so `text` may point into this
    // value's own characters.
    char* p = allocateText(n);
    std::memcpy(p, text, static_cast<std::size_t>(n));
    adopt(p, n);
}

void Str::release() {
    if (owned) std::free(chars);
    chars = emptyText;
    length = 0;
    owned = 0;
}

void Str::resize(std::int32_t newLength) {
    // An equal length changes nothing, so a borrowed value stays borrowed here.
    if (newLength == length) return;
    if (newLength < 0) newLength = 0;
    char* p = allocateText(newLength);
    // Copies the shorter of the two lengths; growth is filled with zeros. "abc" resized to 5 is
    // "abc" and two zero bytes, with the terminator after them.
    std::memcpy(p, chars, static_cast<std::size_t>(newLength < length ? newLength : length));
    adopt(p, newLength);
}

void Str::append(const char* bytes, std::int32_t count) {
    if (!bytes && count == 0) return;
    if (count < 0) count = 0;
    std::int32_t newLength = length + count;
    char* p = allocateText(newLength);
    std::memcpy(p, chars, static_cast<std::size_t>(length));
    // `bytes` may lie inside this value's own text, since the old buffer lives until adopt().
    if (count) std::memcpy(p + length, bytes, static_cast<std::size_t>(count));
    adopt(p, newLength);
}

void Str::appendText(const char* text) {
    if (text) append(text, static_cast<std::int32_t>(std::strlen(text)));
}

void Str::trimLeft() {
    std::int32_t skip = 0;
    // The unsigned cast keeps bytes from 0x80 up from being taken for blanks; zero bytes are
    // trimmed too.
    while (skip < length && static_cast<unsigned char>(chars[skip]) <= 0x20)
        ++skip;
    if (skip == 0) return;
    std::int32_t newLength = length - skip;
    char* p = allocateText(newLength);
    std::memcpy(p, chars + skip, static_cast<std::size_t>(newLength));
    adopt(p, newLength);
}

void Str::trimRight() {
    std::int32_t n = length;
    while (n > 0 && static_cast<unsigned char>(chars[n - 1]) <= 0x20)
        --n;
    resize(n);
}

bool Str::equals(const Str& other) const {
    return length == other.length &&
           std::memcmp(chars, other.chars, static_cast<std::size_t>(length)) == 0;
}

bool Str::equalsText(const char* text) const {
    auto n = static_cast<std::int32_t>(std::strlen(text));
    return n == length && std::memcmp(chars, text, static_cast<std::size_t>(n)) == 0;
}

std::int32_t Str::find(const char* pattern, std::int32_t count) const {
    if (count < 0) count = static_cast<std::int32_t>(std::strlen(pattern));
    if (count == 0) return 0;
    if (count > length) return -1;
    const void* hit = nullptr;
    const char* p = chars;
    // The last place where the whole pattern still fits: with length 10 and count 3 it is index 7.
    // The memchr range ends there, so the memcmp after a hit cannot read past the text.
    const char* last = chars + (length - count);
    while (p <= last) {
        hit = std::memchr(p, pattern[0], static_cast<std::size_t>(last - p + 1));
        if (!hit) return -1;
        p = static_cast<const char*>(hit);
        if (std::memcmp(p + 1, pattern + 1, static_cast<std::size_t>(count - 1)) == 0)
            return static_cast<std::int32_t>(p - chars);
        ++p;
    }
    return -1;
}

std::int32_t Str::findNoCase(const char* pattern, std::int32_t count) const {
    if (count < 0) count = static_cast<std::int32_t>(std::strlen(pattern));
    if (count == 0) return 0;
    for (std::int32_t i = 0; i + count <= length; ++i) {
        // Only 0 is a match, so a comparison that fails (2) just moves on to the next position.
        if (compareNoCase(chars + i, pattern, count) == 0) return i;
    }
    return -1;
}

std::int32_t Str::rfind(const char* pattern, std::int32_t count) const {
    if (count < 0) count = static_cast<std::int32_t>(std::strlen(pattern));
    if (count > length) return -1;
    // An empty pattern is found at once at index `length`, whereas find() reports 0 for it.
    for (std::int32_t i = length - count; i >= 0; --i) {
        if (std::memcmp(chars + i, pattern, static_cast<std::size_t>(count)) == 0) return i;
    }
    return -1;
}

std::int32_t Str::rfindNoCase(const char* pattern, std::int32_t count) const {
    if (count < 0) count = static_cast<std::int32_t>(std::strlen(pattern));
    if (count > length) return -1;
    for (std::int32_t i = length - count; i >= 0; --i) {
        if (compareNoCase(chars + i, pattern, count) == 0) return i;
    }
    return -1;
}

// Without `copy` the result points into this text and usually has no terminator at its own end, so
// it must be read by `length`. With 10 bytes, start 4 and count 9, 4 + 9 reaches past 10 and the
// count becomes 6. The sum is taken in 64 bits so that a huge count cannot overflow.
Str Str::substring(std::int32_t start, std::int32_t count, bool copy) const {
    if (start < 0) start = 0;
    if (start > length) start = length;
    // -1, and any count that reaches past the end, takes the rest.
    if (count < 0 || static_cast<std::int64_t>(start) + count >= length) count = length - start;
    return fromBytes(chars + start, count, copy);
}

Str fromText(const char* text, bool copy) {
    return fromBytes(text, static_cast<std::int32_t>(std::strlen(text)), copy);
}

// The shared way in for fromText, fromStr, substring and the borrow functions. Null or a count of
// zero or less gives the empty value in either mode.
Str fromBytes(const char* bytes, std::int32_t count, bool copy) {
    Str s;
    if (!bytes || count <= 0) return s;
    if (copy) {
        s.append(bytes, count);
    } else {
        // Dropping const is sound because changes go to a new buffer, and `owned` stays 0, so
        // release() never frees this pointer.
        s.chars = const_cast<char*>(bytes);
        s.length = count;
    }
    return s;
}

Str fromStr(const Str& other, bool copy) {
    return fromBytes(other.chars, other.length, copy);
}

Str concat(const Str& a, const Str& b) {
    Str s = fromStr(a, true);
    s.appendStr(b);
    return s;
}

int compareNoCase(const char* a, const char* b, std::int32_t count) {
    return platform::compareNoCase(a, b, count);
}

const char* findText(const char* text, const char* pattern) {
    return std::strstr(text, pattern);
}

const char* findTextNoCase(const char* text, const char* pattern) {
    // Borrowing avoids a copy, and the index found applies directly to `text`.
    Str s = Str::borrow(text);
    std::int32_t i = s.findNoCase(pattern);
    return i < 0 ? nullptr : text + i;
}
