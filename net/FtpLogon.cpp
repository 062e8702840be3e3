// The logon script and the logon to a server.
//
// A script is a ";"-separated list of commands, each with an optional reply
// condition: "2,user %u;3,pass %p" sends USER when the last reply began with
// "2" (the greeting) and PASS when USER was answered with a "3" reply.
#include <cstring>

#include "core/Numbers.h"
#include "net/FtpClient.h"
#include "net/Url.h"

namespace {

bool startsNoCase(const Str& text, std::int32_t at, const char* with) {
    for (std::int32_t i = 0; with[i]; ++i) {
        if (at + i >= text.length) return false;
        char a = text.chars[at + i];
        char b = with[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::vector<Str> expandLogonScript(const Str& script, const FtpLogonValues& values) {
    struct Placeholder {
        const char* name;
        const Str* value;
    };
    const Str percent = Str::borrow("%");
    // Tried in this order, so "%pu" wins over "%p".
    const Placeholder placeholders[] = {
        {"%pu", &values.proxyUser}, {"%pp", &values.proxyPassword}, {"%u", &values.user},
        {"%p", &values.password},   {"%h", &values.host},           {"%%", &percent},
    };
    std::vector<Str> commands;
    Str current;
    bool pending = false;
    for (std::int32_t i = 0; i < script.length;) {
        char c = script.chars[i];
        if (c == ';') {
            // A run of ";" ends the command once.
            commands.push_back(std::move(current));
            current = Str();
            pending = false;
            while (i < script.length && script.chars[i] == ';')
                ++i;
            continue;
        }
        pending = true;
        if (c != '%') {
            current.append(&c, 1);
            ++i;
            continue;
        }
        bool replaced = false;
        for (const Placeholder& p : placeholders) {
            if (startsNoCase(script, i, p.name)) {
                current.appendStr(*p.value);
                i += static_cast<std::int32_t>(std::strlen(p.name));
                replaced = true;
                break;
            }
        }
        if (!replaced) ++i; // "%" before anything else is dropped
    }
    if (pending) commands.push_back(std::move(current));
    return commands;
}

std::int32_t FtpClient::runLogonScript() {
    FtpLogonValues values;
    values.user = fromStr(serverUser, true);
    values.password = fromStr(serverPassword, true);
    // The proxy's credentials are for an FTP proxy, which the logon talks to.
    // Through a SOCKS or CONNECT tunnel the logon reaches the server itself.
    if (settings.proxyType == ProxyType::FtpProxy) {
        values.proxyUser = fromStr(settings.proxyUser, true);
        values.proxyPassword = fromStr(settings.proxyPassword, true);
    }
    if (values.user.empty()) {
        values.user = fromText("anonymous", true);
        values.password = fromText("9@9", true);
    }
    if (values.proxyUser.empty()) {
        values.proxyUser = fromText("anonymous", true);
        values.proxyPassword = fromText("9@9", true);
    }
    values.host = fromStr(serverHost, true);
    if (serverPort != 21) {
        values.host.appendText(":");
        values.host.appendStr(fromInt(serverPort));
    }
    Str script = logonScript;
    if (script.empty())
        script = Str::borrow(settings.proxyType == ProxyType::FtpProxy ? ftpProxyLogonScript
                                                                       : defaultLogonScript);

    for (Str& command : expandLogonScript(script, values)) {
        std::int32_t at = 0;
        while (at < command.length && static_cast<unsigned char>(command.chars[at]) <= 0x20)
            ++at;
        std::int32_t digits = at;
        while (digits < command.length && command.chars[digits] >= '0' &&
               command.chars[digits] <= '9')
            ++digits;
        if (digits > at) {
            // The condition: the last reply begins with exactly these digits.
            std::int32_t n = digits - at;
            if (lastReply.length < n ||
                lastReply.substring(0, n, false).differs(command.substring(at, n, false)))
                continue;
            at = digits;
            while (at < command.length && (command.chars[at] == ' ' || command.chars[at] == ','))
                ++at;
        }
        Str line = command.substring(at, -1, true);
        for (std::int32_t i = 0; i < line.length && line.chars[i] != ' '; ++i)
            line.chars[i] = upper(line.chars[i]);
        std::int32_t r;
        if (line.equalsText("*"))
            r = readReply(replyWait);
        else if (line.empty())
            continue;
        else
            r = sendCommand(line);
        // No answer counts as a failure too: the logon did not happen.
        if (r > 3 || r <= 0) return -1;
    }
    return 0;
}

std::int32_t FtpClient::ftpLogon(const Str& url) {
    errorFlag = false;
    UrlParts parts;
    if (!parseUrl(url, parts)) {
        errorFlag = true;
        return -1;
    }
    serverUser = std::move(parts.user);
    serverPassword = std::move(parts.password);
    remotePath = parts.path.empty() ? fromText("/", true) : std::move(parts.path);
    if (!parts.scheme.equalsText("ftp")) return -1;
    if (parts.host.differs(serverHost) || parts.port != serverPort) {
        closeDataSockets();
        connection.close();
    }
    serverHost = std::move(parts.host);
    serverPort = parts.port;
    connection.targetScheme = std::move(parts.scheme);
    // An open control connection is taken as logged on.
    if (connection.isConnected(SocketSide::peer)) return 0;
    if (connection.openConnection(serverHost, serverPort, settings.proxyType) == 0 &&
        readReply(replyLimit()) == 2 && runLogonScript() == 0) {
        setTimeAllowed = 1;
        return 0;
    }
    connection.close();
    errorFlag = true;
    return -1;
}
