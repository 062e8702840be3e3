#pragma once

// True when two folder paths name the same folder, whatever path leads there (a
// mapped drive, a share name): a unique file made in `a` is looked for in `b`.
// False when they differ or the test cannot be made.
bool sameFolder(const char* a, const char* b);
