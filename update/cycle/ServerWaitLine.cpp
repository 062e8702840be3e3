#include "update/cycle/ServerWaitLine.h"

#include <string>

#include "core/texts/Texts.h"
#include "update/log/Log.h"

void logServerWait(UpdateLog& log, std::int64_t seconds, const char* address) {
    char before[128];
    char after[32];
    loadText(1180, before, sizeof before);
    loadText(1181, after, sizeof after);
    std::string line = before;
    line += std::to_string(seconds);
    line += after;
    line += stripCredentials(address).text();
    log.event(LogKind::text, line.c_str(), 0, nullptr);
}
