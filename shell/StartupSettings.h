#pragma once

// Re-reads the settings and applies them. `startup` at program start; `scope`
// -1 everything, 0 the start-up shortcut and the update timer, 1 the icon only.
// Window thread.
void applySettings(bool startup, int scope);

// After Explorer restarted (TaskbarCreated): puts the icon back unless the
// settings hide it.
void showIconAgain();
