#pragma once

#include "core/Str.h"

// Looks a key up in an INI-style text (the settings file, language files).
// A key is found as CR LF, the key and "=" (the key compared without regard to
// case, no blanks before it or around "="); its value is the rest of that line,
// trimmed of blanks and control characters at both ends.
// Without `joinSeparator` the last occurrence wins. With one, non-empty values
// are joined in file order. With no occurrence `out` takes `defaultValue`, or
// the empty value when that is null.
void readIniValue(const Str& fileText, const char* key, Str& out, const char* defaultValue,
                  const char* joinSeparator);
