#pragma once
#include <windows.h>

// Gives each listed menu item (addressed by command number) the language
// file's text for that number; items the file does not name keep theirs.
void translateMenu(HMENU menu, const int* numbers, int count);
