/*
 * Tells a console from a redirected error stream: GetConsoleMode fails for files and pipes.
 */
#include "platform/Terminal.h"

#include <windows.h>

namespace platform {

bool errorStreamIsTerminal() {
    DWORD mode = 0;
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

} // namespace platform
