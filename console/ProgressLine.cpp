/*
 * Builds the text of a transfer's progress line from plain numbers, keeping no state between
 * calls. The line formatter passes each byte count and the rate through the byte formatter, so all
 * amounts share the same units and rounding.
 */
#include "console/ProgressLine.h"

#include <cstdio>

std::string formatBytes(std::uint64_t bytes) {
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
        return text;
    }
    // The first division happens here, so index 0 means KB: 1536 bytes give 1.5 KB, and 1048550
    // bytes (1023.97 KB) move on to 1.0 MB.
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Rounded to one decimal, 1023.96 KB would read "1024.0 KB": move on first.
    while (value >= 1023.95 && unit + 1 < sizeof units / sizeof units[0]) {
        value /= 1024;
        ++unit;
    }
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string formatProgressLine(const std::string& name, std::uint64_t done, std::uint64_t total,
                               double rate) {
    std::string line = name;
    if (total > 0) {
        // Reaching or passing the total shows 100, so the percentage never exceeds three digits.
        std::uint64_t percent = done >= total ? 100 : done * 100 / total;
        char text[8];
        std::snprintf(text, sizeof text, "%3u%%", static_cast<unsigned>(percent));
        line += "  ";
        line += text;
        line += "  " + formatBytes(done) + " / " + formatBytes(total);
    } else {
        line += "  " + formatBytes(done);
    }
    if (rate >= 0) line += "  " + formatBytes(static_cast<std::uint64_t>(rate)) + "/s";
    return line;
}
