/*
 * Tells whether standard error is a terminal, not a file or pipe.
 */
#include "platform/Terminal.h"

#include <unistd.h>

namespace platform {

bool errorStreamIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

} // namespace platform
