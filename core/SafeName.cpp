/*
 * Judges a name by its spelling alone, without touching the disk: whether it may stand for one
 * file, and whether its extension marks it as runnable. The name and mask checks share one routine
 * and differ only in the wildcard flag. That routine scans every byte, then tests the last
 * character, then the device names. The extension test is separate, so a caller that needs both
 * answers must ask for both.
 */
#include "core/SafeName.h"

#include <array>
#include <cstddef>

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `upperName` must already be in upper case, since only `text` is folded.
bool equalsUpper(std::string_view text, std::string_view upperName) {
    if (text.size() != upperName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (upper(text[i]) != upperName[i]) return false;
    return true;
}

// The part before the first dot, blanks at its end dropped, as Windows reads
// it when it looks for a device.
bool isDeviceName(std::string_view name) {
    // Without a dot, find gives npos and the whole name is taken. "nul .txt" first gives "nul ",
    // then "nul".
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    static constexpr std::array<std::string_view, 7> plain = {"CON",    "PRN",     "AUX",   "NUL",
                                                              "CONIN$", "CONOUT$", "CLOCK$"};
    for (std::string_view device : plain)
        if (equalsUpper(base, device)) return true;
    // Exactly four characters, so "COM1" is a device but "COM10" is not.
    if (base.size() == 4 && base[3] >= '0' && base[3] <= '9')
        return equalsUpper(base.substr(0, 3), "COM") || equalsUpper(base.substr(0, 3), "LPT");
    return false;
}

bool isSafe(std::string_view name, bool wildcards) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, or bytes from 0x80 up could be negative and count as control characters.
        auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return false;
        switch (c) {
        case '\\':
        case '/':
        case ':':
        case '<':
        case '>':
        case '"':
        case '|':
            return false;
        case '*':
        case '?':
            if (!wildcards) return false;
            break;
        case '~':
            // "a~1.txt" is refused, "a~b.txt" passes.
            if (i + 1 < name.size() && name[i + 1] >= '0' && name[i + 1] <= '9') return false;
            break;
        default:
            break;
        }
    }
    char last = name.back();
    if (last == '.' || last == ' ') return false;
    return !isDeviceName(name);
}

} // namespace

bool isSafeFileName(std::string_view name) {
    return isSafe(name, false);
}

bool isSafeFileMask(std::string_view mask) {
    return isSafe(mask, true);
}

bool isProgramFileName(std::string_view name) {
    // The last dot decides: "a.txt.exe" is tested as "exe".
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view ext = name.substr(dot + 1);
    static constexpr std::array<std::string_view, 27> programs = {
        "EXE", "DLL", "COM", "SCR", "PIF", "BAT", "CMD", "SYS", "CPL",
        "OCX", "DRV", "MSI", "MSP", "VBS", "VBE", "JS",  "JSE", "WSF",
        "WSH", "PS1", "LNK", "HTA", "INF", "REG", "UPD", "MSC", "JAR"};
    for (std::string_view program : programs)
        if (equalsUpper(ext, program)) return true;
    return false;
}
