#pragma once
#include "core/Str.h"

// Replaces every "%NAME%" in `text` by the value of the process environment
// variable NAME (nothing when it is not set) and "%%" by "%". Inserted values
// are not scanned again; a "%" without a closing one stays, with the rest.
void expandVariables(Str& text);
