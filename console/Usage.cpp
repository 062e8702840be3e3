/*
 * Recognizes the help and version requests on the command line and prints the matching text to a
 * stream the caller chooses. The two checks only read the arguments, so they can run before any
 * settings or folders are set up. The program's main() asks for help first, so a command line with
 * both requests gets the usage text.
 */
#include "console/Usage.h"

#include "ZolkVersion.h"

#include <cstring>

namespace {

const char* const usageText =
    "Usage: zolk [/GO] [/dir:FOLDER] [switches]\n"
    "\n"
    "Keeps the virus bases of a Dr.Web installation, or a mirror folder for a\n"
    "network, up to date from the sources named in Zolk.ini.\n"
    "\n"
    "  /GO           run one update now and exit: 0 on success, 1 on failure\n"
    "  /rollback     put back the bases the last update replaced (kept in\n"
    "                Zolk.previous of the anti-virus folder) and hold automatic\n"
    "                updates until the next /GO or a change of Zolk.ini\n"
    "  /dir:FOLDER   take Zolk.ini (and write Zolk.log) in FOLDER instead of\n"
    "                the program's own folder; an absent folder is ignored\n"
    "  /LG  /NL      logging on / off (/NL wins)\n"
    "  /WI           check for the Internet before a network update\n"
    "  /TX  /NT      fetch / skip the text descriptions (*.txt) (/TX wins)\n"
    "  --help, /?    show this text and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Without /GO: the start-up update when Autostart=1, then an update every\n"
    "UpdateInterval minutes while AutoUpdate=1, until SIGINT or SIGTERM.\n"
    "Switches start with \"/\" or \"-\" and ignore case. Progress goes to stderr,\n"
    "the log to Zolk.log. Proxies come from Zolk.ini or from http_proxy,\n"
    "ftp_proxy, all_proxy and no_proxy.\n";

} // namespace

// Scanning starts at 1 to skip the program name, and the first match ends it. The comparison is
// case-sensitive, so "--HELP" does not count.
bool usageRequested(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0 ||
            std::strcmp(a, "/?") == 0 || std::strcmp(a, "-?") == 0)
            return true;
    }
    return false;
}

// With no arguments after the program name the loop does not run and the answer is false.
bool versionRequested(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) return true;
    return false;
}

void printUsage(std::FILE* out) {
    // fputs writes the text as it stands, without reading it as a format or adding a newline, so
    // the literal carries its own line ends.
    std::fputs(usageText, out);
    std::fprintf(out, "\nVersion %s\n", ZOLK_VERSION_TEXT);
}

void printVersion(std::FILE* out) {
    std::fprintf(out, "zolk %s\n", ZOLK_VERSION_TEXT);
}
