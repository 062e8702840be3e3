// Reading FTP replies and sending commands on the control connection.
//
//   220-Welcome            a multi-line reply: "ddd-" opens it,
//   220-more text          any other line continues it,
//   220 Ready              "ddd " with the same code ends it.
#include <chrono>

#include "net/FtpClient.h"

namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int32_t replyTimedOut = -2;
constexpr std::int32_t replyClosed = -3;
constexpr std::int32_t replyMalformed = -4;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

FtpClient::FtpClient(ConnectionSettings& settings)
    : settings(settings), connection(settings), dataStack_(settings) {
    // The accepted data connection counts as a socket user of its own.
    platform::acquireSockets(1);
}

FtpClient::~FtpClient() {
    closeDataSockets();
    platform::releaseSockets(1);
}

void FtpClient::closeDataSockets() {
    acceptedStream_.close();
    dataStack_.close();
}

std::int32_t FtpClient::failReply(std::int32_t result) {
    connection.close();
    return result;
}

// A byte per receive, so a reply never takes bytes of the next one. The whole
// reply shares one deadline: a server that trickles bytes cannot hold it longer.
std::int32_t FtpClient::readReplyLine(char* buffer, std::int32_t& used, std::int64_t deadline) {
    std::int32_t stored = 0;
    for (;;) {
        std::int64_t left = deadline - nowMs();
        if (left <= 0) return replyTimedOut;
        char c;
        std::int32_t n =
            connection.receiveSome(connection.stream(), &c, 1, static_cast<std::int32_t>(left));
        if (n < 0) return connection.receiveTimedOut ? replyTimedOut : -1;
        if (n == 0) return replyClosed;
        if (++used > maxReply) return replyMalformed;
        if (c == '\n') break;
        // Room for one more: the CR of a line of maxLine - 1 characters.
        if (stored == maxLine) return replyMalformed;
        buffer[stored++] = c;
    }
    if (stored > 0 && buffer[stored - 1] == '\r') --stored;
    if (stored >= maxLine) return replyMalformed;
    buffer[stored] = '\0';
    return stored;
}

std::int32_t FtpClient::readReply(std::int32_t waitMs) {
    if (!connection.stream().isOpen()) return -1;
    std::int64_t deadline = nowMs() + (waitMs > 0 ? waitMs : replyWait);
    char line[maxLine + 1];
    std::int32_t used = 0;
    std::int32_t length = readReplyLine(line, used, deadline);
    if (length == replyTimedOut) return failReply(0);
    if (length < 0) return failReply(length);
    // Every reply begins with a three-digit code.
    if (length < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2]) ||
        line[0] < '1' || line[0] > '5')
        return failReply(replyMalformed);
    char code[3] = {line[0], line[1], line[2]};
    if (length > 3 && line[3] == '-') {
        for (;;) {
            length = readReplyLine(line, used, deadline);
            if (length == replyTimedOut) return failReply(0);
            if (length < 0) return failReply(length);
            if (length >= 4 && line[0] == code[0] && line[1] == code[1] && line[2] == code[2] &&
                line[3] == ' ')
                break;
        }
    }
    lastReply = fromBytes(line, length, true);
    return line[0] - '0';
}

std::int32_t FtpClient::sendCommand(const Str& command) {
    if (!command.empty()) {
        // A CR or LF from a decoded URL path or a password would end the line
        // early and smuggle in a command of its own.
        if (command.length > maxCommand) return -1;
        for (std::int32_t i = 0; i < command.length; ++i) {
            char c = command.chars[i];
            if (c == '\r' || c == '\n' || c == '\0') return -1;
        }
        Str line = fromStr(command, true);
        line.append("\r\n", 2);
        if (connection.sendAll(line.chars, line.length) != line.length) return failReply(-1);
    }
    return readReply(replyLimit());
}

std::int32_t FtpClient::sendFormatted(const char* verb, const Str& argument) {
    Str line = fromText(verb, true);
    line.appendText(" ");
    line.appendStr(argument);
    return sendCommand(line);
}
