#pragma once
#include <windows.h>

// The system's folder browser, starting at the folder in `path` (an empty
// text or an address starts at the current folder). 1 when the user chose a
// folder: `path` (260 characters) then holds it with a final "\".
int browseForFolder(HWND owner, char* path, const char* title);
