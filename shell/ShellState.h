#pragma once
#include <windows.h>

#include <cstdint>

// Process-wide values of the Windows program, set during start-up and read by
// the window, the control channel and the service code.
extern bool serviceMode;               // runs as a service, or is a setup client
extern bool interactive;               // 0 as a service: it never shows a window
extern bool setupClient;               // a "/setup" start beside a service
extern HWND mainWindow;                // the hidden main window, null until it exists
extern std::uint32_t instanceIdentity; // CRC-32 of the configuration folder path
extern char serviceName[257];          // the name from "/$ervice:", else "Zolk"

// The window class name, also the stem of the control channel's object names.
inline constexpr const char* windowClassName = "Zolk";

// True in the service process itself (not in a setup client).
inline bool runningAsService() {
    return serviceMode && !setupClient;
}

// Computes instanceIdentity from the configuration folder (or the executable's).
void computeInstanceIdentity();
// True on the Windows 9x family (no services, no security descriptors).
bool windows9x();
