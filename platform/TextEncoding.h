#pragma once
#include <string>

namespace platform {

// The program's 8-bit text (the system's ANSI code page on Windows, cp1251
// natively, as the string table is built) as UTF-8, for files that other
// programs read. A character without a UTF-8 form becomes "?".
std::string ansiToUtf8(const char* text);

} // namespace platform
