#pragma once

namespace platform {

// True when the standard error stream goes to a terminal (a console window on
// Windows), where a line may redraw itself; false for a file or a pipe.
bool errorStreamIsTerminal();

} // namespace platform
