#pragma once
#include <windows.h>

// The system's folder browser, starting at the folder in `path` (an empty
// text or an address starts at the current folder). True when the user chose a
// folder: `path` (260 characters) then holds it with a final "\". False, and
// `path` untouched, when the browser could not run (no COM) or was cancelled.
bool browseForFolder(HWND owner, char* path, const char* title);
