#pragma once
#include <cstdint>

#include "platform/FileTime.h"

// The counted 8-bit string used for all text: settings values, list files, log
// lines, URLs, protocol replies and whole files read into memory.
//
// Which type holds which text, once for the whole program:
// - Str: what the engine and the layers below it keep and hand on (settings
//   values, list files, URLs, protocol replies, log lines);
// - PathBuffer (core/Paths.h): paths kept in fixed buffers, written only by
//   the helpers that take one;
// - std::string: text that leaves the update thread for a front end (a
//   cycle's events and their progress texts, which each carry their own copy),
//   the texts of the settings dialog's rules (update/display), text that comes
//   from the standard library or the system (a TLS failure, environment
//   values), the indexed lines of the list merges (update/list), and scratch
//   text inside one function;
// - std::string_view: text a helper only reads (names, masks, patterns).
//
// A value either owns its bytes (`owned` 1, an exact-size zero-terminated heap
// buffer) or borrows text that belongs to someone else (`owned` 0). There is no
// spare capacity: every change of an owned value allocates the exact new size.
// The empty value points at one shared static "" and owns nothing, and every
// release leaves a value in that state. A borrowed value must not outlive the
// text it points at; copying a borrowed value borrows too. Borrow by name, with
// Str::borrow; fromText, fromBytes and fromStr with a copy flag of true copy.
struct Str {
    std::int32_t length = 0;
    char* chars;
    std::int32_t owned = 0;

    Str();
    ~Str() { release(); }
    // A value borrowing `text` (`count` bytes of it; the caller's terminator
    // must follow them), or another value's characters. No copy is made.
    static Str borrow(const char* text);
    static Str borrow(const char* bytes, std::int32_t count);
    static Str borrow(const Str& other);
    // Deep copy when `other` owns its text, else borrows the same pointer.
    Str(const Str& other);
    // Takes over `other`'s text and leaves it empty.
    Str(Str&& other) noexcept;
    Str& operator=(const Str& other) {
        assign(other);
        return *this;
    }
    Str& operator=(Str&& other) noexcept;

    // Releases, then copies as the copy constructor does; self-assignment is a no-op.
    void assign(const Str& other);
    // Releases; null gives the empty value, otherwise an owned copy.
    void assignText(const char* text);
    // Frees the buffer when owned, then sets the empty value.
    void release();

    // Changing the text; every result is owned.
    void resize(std::int32_t newLength);
    void append(const char* bytes, std::int32_t count);
    void appendStr(const Str& other) { append(other.chars, other.length); }
    void appendText(const char* text);
    void trimLeft();
    void trimRight();

    bool equals(const Str& other) const;
    bool differs(const Str& other) const { return !equals(other); }
    bool equalsText(const char* text) const;
    // Index of the first/last occurrence of `pattern` (`count` -1: strlen), or -1.
    std::int32_t find(const char* pattern, std::int32_t count = -1) const;
    std::int32_t findNoCase(const char* pattern, std::int32_t count = -1) const;
    std::int32_t rfind(const char* pattern, std::int32_t count = -1) const;
    std::int32_t rfindNoCase(const char* pattern, std::int32_t count = -1) const;
    // Bytes from `start`, `count` of them (-1 or an overshoot: to the end).
    Str substring(std::int32_t start, std::int32_t count, bool copy) const;

    // Reads a whole existing file (others may read it meanwhile). On success the
    // value holds its bytes (owned) and `lastWrite` its last-write time; on failure
    // the value is unchanged.
    int readFile(const char* fileName, platform::FileTime* lastWrite = nullptr);
    // Creates or truncates the file (no sharing) and writes the whole text; with
    // `time` sets creation, last-access and last-write times to it. 1 iff all
    // bytes were written.
    int writeFile(const char* fileName, const platform::FileTime* time = nullptr) const;

    const char* text() const { return chars; }
    bool empty() const { return length == 0; }

  private:
    void adopt(char* buffer, std::int32_t newLength);
};

Str fromText(const char* text, bool copy);
Str fromBytes(const char* bytes, std::int32_t count, bool copy);
Str fromStr(const Str& other, bool copy);
Str concat(const Str& a, const Str& b);

// Compares `count` characters of a and b ignoring case in the user's locale:
// -1, 0, 1, or 2 when the comparison itself fails.
int compareNoCase(const char* a, const char* b, std::int32_t count);
// Pointer to the first occurrence of `pattern` in `text`, or null.
const char* findText(const char* text, const char* pattern);
const char* findTextNoCase(const char* text, const char* pattern);
