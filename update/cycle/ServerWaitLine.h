#pragma once
#include <cstdint>

class UpdateLog;

// Logs that the server at `address` asked to be asked again no sooner than
// `seconds` from now (a 429 or 503 answer with Retry-After, or a wait still
// running): "сервер просит повторить не раньше чем через N с: " and the
// address without its credentials.
void logServerWait(UpdateLog& log, std::int64_t seconds, const char* address);
