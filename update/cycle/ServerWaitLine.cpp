/*
 * Builds one log line from text 1180, the seconds, text 1181 and the address stripped of its
 * credentials.
 */
#include "update/cycle/ServerWaitLine.h"

#include <string>

#include "core/texts/Texts.h"
#include "update/log/Log.h"

void logServerWait(UpdateLog& log, std::int64_t seconds, const char* address) {
    std::string line = loadedText(1180) + std::to_string(seconds) + loadedText(1181);
    line += stripCredentials(address).text();
    log.event(LogKind::text, line.c_str(), 0, nullptr);
}
