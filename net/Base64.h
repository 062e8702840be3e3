#pragma once

#include "core/Str.h"

// The standard Base64 form (RFC 4648), with "=" filling the last group.
Str base64Encode(const Str& bytes);
