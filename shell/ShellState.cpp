#include "shell/ShellState.h"

#include <cstring>

#include "core/Crc32.h"
#include "core/Paths.h"

bool serviceMode = false;
bool interactive = true;
bool setupClient = false;
HWND mainWindow = nullptr;
std::uint32_t instanceIdentity = 0;
char serviceName[257] = "Zolk";

void computeInstanceIdentity() {
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, true);
    instanceIdentity = crc32Of(folder, std::strlen(folder));
}

bool windows9x() {
    return (GetVersion() & 0x80000000u) != 0;
}
