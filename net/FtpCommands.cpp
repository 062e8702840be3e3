// SIZE, MDTM (read and set), RNFR/RNTO, DELE, and the command sequences that start a download
// (SIZE, MDTM, TYPE I, REST, PASV/PORT, RETR) and an upload (TYPE, REST 0,
// PASV/PORT, STOR).
#include <cstdio>

#include "core/Numbers.h"
#include "net/CalendarTime.h"
#include "net/FtpClient.h"
#include "net/Url.h"

namespace {

// A run of exactly `width` decimal digits at `at`, or -1.
std::int32_t fixedNumber(const Str& text, std::int32_t at, std::int32_t width) {
    std::int32_t value = 0;
    for (std::int32_t i = 0; i < width; ++i) {
        // A reply that ends before the field is complete yields -1, so nothing is read past the
        // end of a short line.
        if (at + i >= text.length) return -1;
        char c = text.chars[at + i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// A refusal such as class 5 is still a 0 result, with sizeKnown left at 0; -1 is kept for a lost
// reply or a size beyond 32 bits, and makes ftpStartRetrieve give up.
std::int32_t FtpClient::ftpSize(const Str& path) {
    std::int32_t r = sendFormatted("SIZE", path);
    if (r < 0) return -1;
    transfer.sizeKnown = 0;
    if (r != 2) return 0;
    // "213 1000000": sizes are 32-bit; a larger one is not supported.
    std::uint64_t size = 0;
    // Index 4 skips the three-digit code and its separator.
    for (std::int32_t i = 4; i < lastReply.length; ++i) {
        char c = lastReply.chars[i];
        if (c < '0' || c > '9') break;
        size = size * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so the 64-bit value cannot wrap however many digits the
        // server sends.
        if (size > 0xFFFFFFFFu) return -1;
    }
    transfer.sizeKnown = 1;
    transfer.totalSize = static_cast<std::uint32_t>(size);
    return 0;
}

std::int32_t FtpClient::ftpGetTime(const Str& path, platform::FileTime& time, std::int32_t& valid) {
    valid = 0;
    std::int32_t r = sendFormatted("MDTM", path);
    if (r < 0) return -1;
    if (r != 2) return 0;
    // "213 20240301120003": UTC, seconds rounded down to even ones.
    CalendarTime t;
    // With "213 20240301120003" the fields are 2024, 03, 01, 12, 00 and 03; clearing the lowest
    // bit below turns second 3 into 2.
    t.year = fixedNumber(lastReply, 4, 4);
    t.month = fixedNumber(lastReply, 8, 2);
    t.day = fixedNumber(lastReply, 10, 2);
    t.hour = fixedNumber(lastReply, 12, 2);
    t.minute = fixedNumber(lastReply, 14, 2);
    t.second = fixedNumber(lastReply, 16, 2);
    if (t.year < 0 || t.month < 0 || t.day < 0 || t.hour < 0 || t.minute < 0 || t.second < 0)
        return 0;
    t.second &= ~1;
    if (calendarToFileTime(t, time)) valid = 1;
    return 0;
}

std::int32_t FtpClient::ftpSetTime(const Str& path, platform::FileTime time,
                                   std::int32_t& accepted) {
    accepted = 0;
    CalendarTime t;
    fileTimeToCalendar(time, t);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", static_cast<int>(t.year),
                  static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                  static_cast<int>(t.minute), static_cast<int>(t.second & ~1));
    Str argument = fromText(stamp, true);
    argument.appendText(" ");
    argument.appendStr(path);
    std::int32_t r = sendFormatted("MDTM", argument);
    if (r < 0) return -1;
    if (r == 2) accepted = 1;
    return 0;
}

std::int32_t FtpClient::ftpRename(const Str& from, const Str& to) {
    // Class 3 means the server holds the old name and waits for RNTO; after anything else RNTO is
    // not sent.
    if (sendFormatted("RNFR", from) != 3) return -1;
    return sendFormatted("RNTO", to) == 2 ? 0 : -1;
}

std::int32_t FtpClient::ftpDelete(const Str& path) {
    return sendFormatted("DELE", path) == 2 ? 0 : -1;
}

std::int32_t FtpClient::ftpStartRetrieve(const Str& url) {
    if (ftpLogon(url) != 0) return 0;
    TransferState& t = transfer;
    t.textMode = isTextFileName(remotePath) ? 1 : 0;
    t.sizeKnown = 0;
    t.lastModifiedValid = 0;
    // Servers without SIZE or MDTM still get this far, since a refusal returns 0 and only leaves
    // the value unknown.
    if (ftpSize(remotePath) != 0 ||
        ftpGetTime(remotePath, t.lastModified, t.lastModifiedValid) != 0)
        return 0;
    if (sendCommand(Str::borrow("TYPE I")) != 2) return 0;
    // A partial file of another version of the resource starts over.
    if (t.sizeKnown && t.expectedTotal != 0 && t.expectedTotal != t.totalSize) {
        t.expectedTotal = 0;
        t.resumeOffset = 0;
    }
    char rest[32];
    std::snprintf(rest, sizeof rest, "REST %u", static_cast<unsigned>(t.resumeOffset));
    // A refused REST is no failure: the download then starts at position 0.
    if (sendCommand(Str::borrow(rest)) < 0) return 0;
    // sendCommand returns only the class, 3, so the full code has to come from lastReply.
    std::uint32_t code = 0;
    parseNumberStr(lastReply, code, 10);
    // Without "350" the server sends from the start.
    t.position = code == 350 ? t.resumeOffset : 0;
    // With totalSize 1000 and position 400, 600 bytes remain; a position past the end gives 0
    // rather than a negative difference. ftpReceive takes this as the count to expect.
    if (t.sizeKnown) t.remaining = t.position <= t.totalSize ? t.totalSize - t.position : 0;
    if (!openDataChannel()) return 0;
    // Class 1 only announces the data; the final reply is still due and is read by transferData
    // once the data connection is closed.
    if (sendFormatted("RETR", remotePath) == 1) return 1;
    closeDataSockets();
    return 0;
}

std::int32_t FtpClient::ftpStartStore(const Str& url) {
    if (ftpLogon(url) != 0) return 0;
    transfer.position = 0;
    bool text = !forceBinaryUpload && isTextFileName(remotePath);
    if (sendCommand(Str::borrow(text ? "TYPE A" : "TYPE I")) < 0) return 0;
    // Uploads begin at the first byte; a server that refuses the command is accepted, and only a
    // missing reply stops the upload.
    if (sendCommand(Str::borrow("REST 0")) < 0) return 0;
    if (!openDataChannel()) return 0;
    if (sendFormatted("STOR", remotePath) == 1) return 1;
    // Without a class 1 reply no transfer follows, so the prepared data connection is dropped here
    // while the control connection is left as it is.
    closeDataSockets();
    return 0;
}
