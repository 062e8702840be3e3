#pragma once
#include <cstdint>

#include "core/Str.h"

// Header lines in the texts of HTTP requests and response heads: each line
// ended by CR LF, the head ended by an empty line.

// Sets, replaces (value not empty) or removes (value empty) occurrence `n` of
// a header in a request text.
void setHeader(Str& text, const char* name, const Str& value, std::int32_t n = 0);
// The trimmed value of occurrence `n` of a header, or empty.
Str getHeader(const Str& text, const char* name, std::int32_t n = 0);
// The status of a response head (the digits after the ninth character of its
// status line), or -1 when it is not one.
std::int32_t responseStatus(const Str& head);
// Leading decimal digits of `text` from `start` as a 32-bit size; false when
// the number does not fit (sizes of 4 GiB and more are not supported).
bool parseSize(const Str& text, std::int32_t start, std::uint32_t& out);
// The size of a chunk from its size line of `n` characters (negative: the
// line could not be read; `lineSize`: it was overlong): leading hexadecimal
// digits, at most 32 bits of them. False for anything else (a sign, no
// digits, an overlong line), which is a broken stream, not an end.
bool parseChunkSize(const char* line, std::int32_t n, std::int32_t lineSize, std::uint32_t& size);
// Whether the response head keeps the connection open ("Connection" or,
// without it, "Proxy-Connection" is "Keep-Alive").
bool grantsKeepAlive(const Str& head);
// Whether the response head to an HTTP/1.1 request leaves the connection
// open for the next one: no "close" among the tokens of "Connection" or
// "Proxy-Connection", and HTTP/1.1, or HTTP/1.0 with an explicit
// "keep-alive". Whether the body's end is known is the caller's to add.
bool keepsConnection(const Str& head);
// Answers a Basic challenge (`challengeHeader` of the response head) in the
// request's `answerHeader`: 1 when answered, -1 without a user or when the
// same answer was refused already, -2 when no Basic challenge was offered.
std::int32_t answerBasicChallenge(const Str& head, Str& request, const char* challengeHeader,
                                  const char* answerHeader, const Str& user, const Str& password);
