/*
 * Rewrites URLs, alone or in a proxy list, so that user and password appear as one scrambled
 * token. The URL is parsed, its parts are encoded again and the text is rebuilt around the token.
 * A URL that does not parse or names no user stays as it was and gives 0.
 */
#include <string>

#include "core/Numbers.h"
#include "net/Scrambler.h"
#include "net/Url.h"

int scrambleUrlCredentials(Str& url) {
    if (url.empty()) return 0;
    UrlParts parts;
    if (!parseUrl(url, parts) || parts.user.empty()) return 0;
    // parseUrl unscrambles, splits at ":" and then decodes, so this side encodes, joins and then
    // scrambles. A ":" within the password becomes "%3A" and stays apart from the joining one.
    percentEncode(parts.user);
    percentEncode(parts.password);
    percentEncode(parts.host);
    percentEncode(parts.path);

    Str userinfo = std::move(parts.user);
    if (!parts.password.empty()) {
        userinfo.appendText(":");
        userinfo.appendStr(parts.password);
    }
    scrambleText(userinfo);

    Str result;
    // A URL written without a scheme stays without one.
    std::int32_t mark = url.find("://");
    if (mark >= 0 && mark + 3 <= 10) {
        result.appendStr(parts.scheme);
        result.appendText("://");
    }
    result.appendStr(userinfo);
    result.appendText("@");
    result.appendStr(parts.host);
    bool defaultPort = isDefaultPort(parts);
    if (!defaultPort) {
        result.appendText(":");
        result.appendStr(fromInt(parts.port));
    }
    result.appendStr(parts.path);
    url = std::move(result);
    return 1;
}

// Entries are separated by ";" and may carry a key, as in "http=me:pw@proxy:8080", where only the
// text after "=" is rewritten. The list is replaced even when 0 is returned, with the entries
// trimmed.
int scrambleProxyList(Str& list) {
    Str out;
    int rewritten = 0;
    std::int32_t start = 0;
    // "<=" lets the empty entry after a final ";" have its turn; start then becomes length + 1 and
    // ends the loop.
    while (start <= list.length) {
        std::int32_t end = start;
        while (end < list.length && list.chars[end] != ';')
            ++end;
        Str entry = list.substring(start, end - start, true);
        entry.trimLeft();
        entry.trimRight();
        // Empty entries are kept as they are, so the entries after them survive.
        std::int32_t equals = entry.find("=");
        if (equals >= 0) {
            Str value = entry.substring(equals + 1, -1, true);
            value.trimLeft();
            value.trimRight();
            if (scrambleUrlCredentials(value)) rewritten = 1;
            out.appendStr(entry.substring(0, equals + 1, false));
            out.appendStr(value);
        } else {
            if (scrambleUrlCredentials(entry)) rewritten = 1;
            out.appendStr(entry);
        }
        if (end < list.length) out.appendText(";");
        start = end + 1;
    }
    list = std::move(out);
    return rewritten;
}
