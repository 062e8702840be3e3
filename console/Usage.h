#pragma once
#include <cstdio>

// True when the command line asks for the usage text: an argument that is
// exactly "--help", "-h", "/?" or "-?". Whole arguments only, so a folder such
// as "/dir:/srv/help" is never taken for a request.
bool usageRequested(int argc, const char* const* argv);

// True when an argument is exactly "--version".
bool versionRequested(int argc, const char* const* argv);

// Writes the usage text (English), ending with the version, to `out`.
void printUsage(std::FILE* out);

// Writes "zolk VERSION" to `out`.
void printVersion(std::FILE* out);
