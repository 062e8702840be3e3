#pragma once

#include "core/Str.h"

// Stored credentials are kept in a scrambled token: eight upper-case hexadecimal
// digits of the byte-swapped CRC-32 of the plain text, then the plain bytes
// enciphered (64-bit cipher feedback over a GOST-shaped round function with the
// program's constant key), two upper-case hexadecimal digits per byte. This hides
// passwords from a casual look at the settings file; it is not encryption that
// resists anyone who has the program.

// Always 1. Replaces a plain text by its token, unless it is empty or already a
// valid token.
int scrambleText(Str& text);
// 1 when the text is empty or a valid token (then replaced by its plain text);
// 0, text unchanged, when it is not a token.
int unscrambleText(Str& text);

// Rewrites the credentials of a URL as a token: 1 when the URL has a user and
// was rewritten, 0 (text unchanged) otherwise. Applying it twice gives the same
// text, as the token depends only on the plain credentials.
int scrambleUrlCredentials(Str& url);
// The same for each entry of a ";"-separated proxy list (for "scheme=URL"
// entries, for the URL after the "="). 1 when any entry was rewritten.
int scrambleProxyList(Str& list);
