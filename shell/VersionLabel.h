#pragma once
#include <windows.h>

// The address the version label opens: the project's home page.
inline constexpr const char* homePageAddress = "https://zolk.example.org/";

// Puts the label "Zolk  1.2.0.15" (the executable's version) in the lower left
// corner of `window`; a click on it opens the home page. Nothing when the
// version cannot be read.
void addVersionLabel(HWND window);
