#include "platform/Resources.h"

#include <windows.h>

namespace platform {

int loadString(int number, char* buffer, int size) {
    if (size <= 0) return 0;
    // LoadStringA leaves the buffer alone when the string is missing.
    buffer[0] = 0;
    if (number < 0 || number > 0xFFFF) return 0;
    return LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(number), buffer, size);
}

} // namespace platform
