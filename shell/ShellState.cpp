/*
 * Defines the process-wide values, whose defaults describe an interactive program that is not a
 * service, and implements the link to the main window. The link's handle is atomic because get and
 * send read it without the lock that publish, withdraw and post take.
 */
#include "shell/ShellState.h"

#include <cstring>

#include "core/Crc32.h"
#include "core/Paths.h"

bool serviceMode = false;
bool interactive = true;
bool setupClient = false;
MainWindowLink mainWindow;
std::uint32_t instanceIdentity = 0;
char serviceName[257] = "Zolk";

void MainWindowLink::publish(HWND window) {
    std::lock_guard<std::mutex> guard(lock_);
    window_ = window;
}

HWND MainWindowLink::withdraw() {
    std::lock_guard<std::mutex> guard(lock_);
    return window_.exchange(nullptr);
}

bool MainWindowLink::post(UINT message, WPARAM wParam, LPARAM lParam) const {
    std::lock_guard<std::mutex> guard(lock_);
    HWND window = window_.load();
    return window && PostMessageA(window, message, wParam, lParam) != 0;
}

LRESULT MainWindowLink::send(UINT message, WPARAM wParam, LPARAM lParam) const {
    HWND window = window_.load();
    return window ? SendMessageA(window, message, wParam, lParam) : 0;
}

void computeInstanceIdentity() {
    char folder[pathBufferSize];
    programDirectory(folder, pathBufferSize, true);
    instanceIdentity = crc32Of(folder, std::strlen(folder));
}

bool windows9x() {
    // GetVersion sets its highest bit on the 9x family and leaves it clear on NT-based systems.
    return (GetVersion() & 0x80000000u) != 0;
}
