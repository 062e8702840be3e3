#pragma once

#include "core/Str.h"
#include "net/CalendarTime.h"

// The three date forms of HTTP/1.1, told apart by the fourth character:
//   Sun, 06 Nov 1994 08:49:37 GMT    (RFC 1123)
//   Sunday, 06-Nov-94 08:49:37 GMT   (RFC 850; years below 80 are 20xx)
//   Sun Nov  6 08:49:37 1994         (asctime)
// 1 and the UTC time with the seconds rounded down to even, or 0.
int parseHttpDate(const Str& text, CalendarTime& out);
