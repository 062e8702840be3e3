#pragma once
#include <cstdint>

#include "core/Str.h"
#include "platform/LocalTime.h"
#include "update/log/MessageTable.h"

// How one log line is laid out. A line is the time stamp and, by kind:
//   0  text
//   1  text " - OK"
//   2  text " - OK, " fragment 0 number           (a virus base and its records)
//   3  text " - " fragment 1                      (cannot be fetched)
//   4  text " - " fragment 3                      (wrong CRC)
//   5  fragment 4 location                        (cannot connect)
//   6  text " - " fragment 7                      (missing)
//   7  text " - " fragment 2 location             (cannot be delivered)
//   8  text " - " fragment 5 location             (delivered)
//   10 fragment 17                                (no unzip library)
// and any other kind: text " - ".
enum class LogKind : int {
    text = 0,
    ok = 1,
    okRecords = 2,
    fetchFailed = 3,
    crcError = 4,
    connectFailed = 5,
    notFound = 6,
    deliveryFailed = 7,
    delivered = 8,
    noUnzipLibrary = 10,
};

// Size of the buffer a line is built in; a longer line is cut to 259 characters.
constexpr int logLineSize = 260;

// "dd.MM.yyyy, HH:mm:ss  " (two blanks) by the system's date and time formatting.
void logTimeStamp(const platform::LocalTime& time, char* buffer, int size);

// A location as the log shows it: "" for null or empty; an address (see
// looksLikeUrl) without the user name and password in front of its host; any
// other text unchanged. Everything up to the last "@" after the scheme counts
// as credentials, so a password holding "/" or "@" never reaches the log (an
// address whose path holds "@" is shown shortened).
Str stripCredentials(const char* location);

// Builds a line (without CR LF) into `line`, a buffer of logLineSize characters.
void buildLogLine(char* line, LogKind kind, const char* text, std::uint32_t number,
                  const char* location, const MessageTable& messages,
                  const platform::LocalTime& time);
