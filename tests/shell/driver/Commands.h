#pragma once
#include <span>

// One command of zolkdriver: `zolkdriver NAME ARGS...`. `run` gets the
// arguments after the name and returns the exit code (0 success).
struct Command {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);
};

// The commands of each area, one file each.
std::span<const Command> trayCommands();
std::span<const Command> systemCommands();
std::span<const Command> dialogCommands();
