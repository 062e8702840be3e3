#pragma once

namespace platform {

// Makes Ctrl+C and termination requests (SIGINT/SIGTERM, console close) set a
// flag instead of ending the process, so the program can stop its work cleanly.
void catchInterrupts();
// True once such a request arrived.
bool interruptRequested();

} // namespace platform
