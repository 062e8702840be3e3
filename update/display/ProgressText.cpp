#include "update/display/ProgressText.h"

#include <cstring>

#include "update/log/LogLine.h"
#include "update/log/MessageTable.h"

std::string progressText(const ProgressMessage& message, const char* showPath, const char* source,
                         const char* destination) {
    int prefix = message::fetching;
    const char* secondLine = nullptr;
    switch (message.kind) {
    case ProgressKind::fetching:
        secondLine = source;
        break;
    case ProgressKind::connecting:
        prefix = message::connecting;
        break;
    case ProgressKind::sending:
        prefix = message::sending;
        secondLine = destination;
        break;
    case ProgressKind::searching:
        prefix = message::searching;
        break;
    case ProgressKind::fetchingFrom:
        secondLine = message.extra.c_str();
        break;
    }
    std::string text = messageText(prefix).chars;
    text += message.text;
    if (text.empty()) return text;
    if (showPath && std::strcmp(showPath, "1") == 0 && secondLine) {
        text += "\r\n";
        text += stripCredentials(secondLine).text();
    }
    return text;
}
