// zolkdriver: drives a running zolk.exe from outside, as a user or the system
// would, for the shell's tests under wine. Prints its findings on stdout and
// ends with 0 on success, 1 on failure (2 for a wrong command line).
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {

using Area = std::span<const Command> (*)();
// Every area's commands; a new area adds its line here.
const Area areas[] = {trayCommands, systemCommands, dialogCommands};

int usage() {
    std::fprintf(stderr, "usage: zolkdriver COMMAND ARGS...\n");
    for (Area area : areas)
        for (const Command& command : area())
            std::fprintf(stderr, "  %s %s\n", command.name, command.usage);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    for (Area area : areas)
        for (const Command& command : area())
            if (std::strcmp(command.name, argv[1]) == 0) {
                int code = command.run(argc - 2, argv + 2);
                std::fflush(stdout);
                return code;
            }
    return usage();
}
