/*
 * Composes the progress window's text from a prefix chosen by message kind, the message's own text
 * and, on request, its place.
 */
#include "update/display/ProgressText.h"

#include <cstring>

#include "update/log/LogLine.h"
#include "update/log/MessageTable.h"

std::string progressText(const ProgressMessage& message, const char* showPath) {
    // This start value also serves fetchingFrom, which shares the prefix of fetching.
    int prefix = message::fetching;
    switch (message.kind) {
    case ProgressKind::fetching:
    case ProgressKind::fetchingFrom:
        break;
    case ProgressKind::connecting:
        prefix = message::connecting;
        break;
    case ProgressKind::sending:
        prefix = message::sending;
        break;
    case ProgressKind::searching:
        prefix = message::searching;
        break;
    }
    std::string text = messageText(prefix).chars;
    text += message.text;
    // Returning before the place is added keeps a place from being shown without a first line.
    if (text.empty()) return text;
    if (showPath && std::strcmp(showPath, "1") == 0 && !message.place.empty()) {
        text += "\r\n";
        // The cycle sends places without credentials; this holds for any sender.
        text += stripCredentials(message.place.c_str()).text();
    }
    return text;
}
