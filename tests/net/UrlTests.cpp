#include <gtest/gtest.h>

#include <string>

#include "net/Scrambler.h"
#include "net/Url.h"

namespace {

std::string text(const Str& s) {
    return std::string(s.chars, static_cast<std::size_t>(s.length));
}
Str str(const std::string& s) {
    return fromBytes(s.data(), static_cast<std::int32_t>(s.size()), true);
}

struct ParseCase {
    const char* url;
    int ok;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    int port;
    const char* path;
};

const ParseCase parseCases[] = {
    {"ftp://h", 1, "ftp", "", "", "h", 21, ""},
    {"h/x", 1, "http", "", "", "h", 80, "/x"},
    {"HTTP://h", 1, "http", "", "", "h", 80, ""},
    {"gopher://h", 0, "", "", "", "", 0, ""},
    {"://h", 0, "", "", "", "", 0, ""},
    {"http://", 0, "", "", "", "", 0, ""},
    {"", 0, "", "", "", "", 0, ""},
    {"socks5://h", 1, "socks5", "", "", "h", 0, ""},
    {"socks4://h:1080", 1, "socks4", "", "", "h", 1080, ""},
    {"https://h", 1, "https", "", "", "h", 443, ""},
    {"http://h:", 1, "http", "", "", "h", 80, ""},
    {"http://h:x", 1, "http", "", "", "h", 0, ""},
    {"http://h:8080abc", 1, "http", "", "", "h", 8080, ""},
    {"http://u@h:8080/a%20b", 1, "http", "u", "", "h", 8080, "/a b"},
    {"http://u:p:q@h/", 1, "http", "u", "p:q", "h", 80, "/"},
    {"http://a@b@h/", 1, "http", "a@b", "", "h", 80, "/"},
    {"http://u:p/w@h/x", 1, "http", "", "", "u", 0, "/w@h/x"},
    {"http://H%41st/p?q=%3d", 1, "http", "", "", "HAst", 80, "/p?q=="},
    {"ht%54p://h", 1, "http", "", "", "h", 80, ""},
    {"ftp://u%40x:p%3A@h:2121/d/f.lst", 1, "ftp", "u@x", "p:", "h", 2121, "/d/f.lst"},
};

TEST(ParseUrl, TableOfForms) {
    for (const auto& c : parseCases) {
        SCOPED_TRACE(c.url);
        UrlParts parts;
        parts.host = str("stale");
        parts.port = 99;
        EXPECT_EQ(parseUrl(str(c.url), parts), c.ok);
        EXPECT_EQ(text(parts.scheme), c.scheme);
        EXPECT_EQ(text(parts.user), c.user);
        EXPECT_EQ(text(parts.password), c.password);
        EXPECT_EQ(text(parts.host), c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(text(parts.path), c.path);
    }
}

TEST(PercentCoding, EncodesExactlyTheTwelveBytes) {
    Str s = str("a b;c");
    percentEncode(s);
    EXPECT_EQ(text(s), "a%20b%3Bc");

    Str all = str(";:@&=+\"#%<> /?az\x80\xff");
    percentEncode(all);
    EXPECT_EQ(text(all), "%3B%3A%40%26%3D%2B%22%23%25%3C%3E%20/?az\x80\xff");
    percentDecode(all);
    EXPECT_EQ(text(all), ";:@&=+\"#%<> /?az\x80\xff");
}

TEST(PercentCoding, DecodesPartialAndBadEscapes) {
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"%3b", ";"}, {"%zz", std::string(1, '\0')},        {"%3z!", "\x03!"},  {"a%4", "a\x04"},
        {"a%", "a%"}, {"%%41", std::string(1, '\0') + "1"}, {"plain", "plain"},
    };
    for (const auto& c : cases) {
        Str s = str(c.in);
        percentDecode(s);
        EXPECT_EQ(text(s), c.out) << c.in;
    }
}

TEST(DisplayUrl, DropsCredentialsAndDefaultPorts) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://u@h:80/a b", "http://h/a%20b"},
        {"http://u:secret@h/a", "http://h/a"},
        {"ftp://h:2121/x", "ftp://h:2121/x"},
        {"ftp://h:21/x", "ftp://h/x"},
        {"http://h:21/x", "http://h:21/x"},
        {"https://u:p@h:443/x", "https://h/x"},
        {"https://h:80/x", "https://h:80/x"},
        {"socks4://h", "socks4://h:0"},
        {"h", "http://h"},
    };
    for (const auto& c : cases) {
        Str out;
        ASSERT_EQ(displayUrl(str(c.in), out), 1) << c.in;
        EXPECT_EQ(text(out), c.out) << c.in;
    }
    Str untouched = str("keep");
    EXPECT_EQ(displayUrl(str("gopher://h"), untouched), 0);
    EXPECT_EQ(text(untouched), "keep");
}

TEST(ScrambleUrl, RewritesCredentialsIntoATokenThatParsesBack) {
    Str url = str("http://user:pa ss@h/x");
    ASSERT_EQ(scrambleUrlCredentials(url), 1);
    std::string s = text(url);
    // "user:pa%20ss" is 12 bytes once encoded.
    ASSERT_EQ(s.size(), std::string("http://").size() + 8 + 2 * 12 + std::string("@h/x").size());
    EXPECT_EQ(s.substr(0, 7), "http://");
    EXPECT_EQ(s.substr(s.size() - 4), "@h/x");
    EXPECT_EQ(s.find_first_not_of("0123456789ABCDEF", 7), s.size() - 4);

    UrlParts parts;
    ASSERT_EQ(parseUrl(url, parts), 1);
    EXPECT_EQ(text(parts.user), "user");
    EXPECT_EQ(text(parts.password), "pa ss");

    Str again = url;
    EXPECT_EQ(scrambleUrlCredentials(again), 1);
    EXPECT_EQ(text(again), s); // the token depends only on the plain text
}

TEST(ScrambleUrl, LeavesUrlsWithoutUserAlone) {
    for (const char* in : {"http://h/x", "", "gopher://u:p@h/", "http://:p@h/"}) {
        Str url = str(in);
        EXPECT_EQ(scrambleUrlCredentials(url), 0) << in;
        EXPECT_EQ(text(url), in);
    }
}

TEST(ScrambleUrl, KeepsTheFormOfTheSource) {
    Str bare = str("u:p@h/x");
    ASSERT_EQ(scrambleUrlCredentials(bare), 1);
    std::string s = text(bare);
    EXPECT_EQ(s.size(), 8 + 2 * 3 + std::string("@h/x").size());
    EXPECT_EQ(s.substr(s.size() - 4), "@h/x");

    Str ftp = str("ftp://u@h:2121/d/");
    ASSERT_EQ(scrambleUrlCredentials(ftp), 1);
    UrlParts parts;
    ASSERT_EQ(parseUrl(ftp, parts), 1);
    EXPECT_EQ(text(parts.scheme), "ftp");
    EXPECT_EQ(text(parts.user), "u");
    EXPECT_EQ(parts.port, 2121);
    EXPECT_EQ(text(parts.path), "/d/");

    // https keeps its scheme; its usual port stays unwritten.
    Str https = str("https://u:p@h:443/d/");
    ASSERT_EQ(scrambleUrlCredentials(https), 1);
    EXPECT_EQ(text(https).find(":443"), std::string::npos);
    ASSERT_EQ(parseUrl(https, parts), 1);
    EXPECT_EQ(text(parts.scheme), "https");
    EXPECT_EQ(text(parts.user), "u");
    EXPECT_EQ(text(parts.password), "p");
    EXPECT_EQ(parts.port, 443);
}

TEST(ScrambleProxyList, RewritesEachEntryAndKeepsTheRest) {
    Str list = str(" http=http://pu:pp@p1:3128 ; ftp=h2;;socks=s:1080");
    ASSERT_EQ(scrambleProxyList(list), 1);
    std::string s = text(list);
    EXPECT_EQ(s.substr(0, 12), "http=http://");
    EXPECT_NE(s.find("@p1:3128;ftp=h2;;socks=s:1080"), std::string::npos) << s;

    Str value = str(s.substr(5, s.find(';') - 5));
    UrlParts parts;
    ASSERT_EQ(parseUrl(value, parts), 1);
    EXPECT_EQ(text(parts.user), "pu");
    EXPECT_EQ(text(parts.password), "pp");

    Str plain = str("ftp=h2;p:8080");
    EXPECT_EQ(scrambleProxyList(plain), 0);
    EXPECT_EQ(text(plain), "ftp=h2;p:8080");
}

TEST(Scrambler, RoundTripsAnyBytes) {
    const std::string plains[] = {"a",
                                  "user:password",
                                  "1234567",
                                  "12345678",
                                  "123456789",
                                  std::string("\0\xff:\x80", 4),
                                  std::string(300, 'x')};
    for (const auto& plain : plains) {
        Str s = str(plain);
        ASSERT_EQ(scrambleText(s), 1);
        ASSERT_EQ(static_cast<std::size_t>(s.length), 8 + 2 * plain.size());
        std::string token = text(s);
        EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(token.find(plain), std::string::npos);

        Str again = str(token);
        ASSERT_EQ(scrambleText(again), 1); // already a token
        EXPECT_EQ(text(again), token);

        ASSERT_EQ(unscrambleText(s), 1);
        EXPECT_EQ(text(s), plain);
    }
}

TEST(Scrambler, ChangedDigitOrShortTextIsNoToken) {
    Str s = str("user:password");
    scrambleText(s);
    std::string token = text(s);
    for (std::size_t i = 0; i < token.size(); ++i) {
        std::string bad = token;
        bad[i] = bad[i] == '0' ? '1' : '0';
        Str t = str(bad);
        EXPECT_EQ(unscrambleText(t), 0) << i;
        EXPECT_EQ(text(t), bad);
    }
    for (const char* notToken : {"ABCDEF01", "short", "GGGGGGGG0011", "user:password"}) {
        Str t = str(notToken);
        EXPECT_EQ(unscrambleText(t), 0) << notToken;
        EXPECT_EQ(text(t), notToken);
    }
    Str empty;
    EXPECT_EQ(unscrambleText(empty), 1);
    EXPECT_EQ(scrambleText(empty), 1);
    EXPECT_TRUE(empty.empty());

    // The prefix is read without regard to case.
    std::string lower = token;
    for (int i = 0; i < 8; ++i)
        lower[static_cast<std::size_t>(i)] =
            static_cast<char>(std::tolower(lower[static_cast<std::size_t>(i)]));
    Str l = str(lower);
    EXPECT_EQ(unscrambleText(l), 1);
    EXPECT_EQ(text(l), "user:password");
}

TEST(Scrambler, TokenThatFailsItsCheckIsTakenAsPlainUserinfo) {
    UrlParts parts;
    ASSERT_EQ(parseUrl(str("http://0123456789AB:x@h/"), parts), 1);
    EXPECT_EQ(text(parts.user), "0123456789AB");
    EXPECT_EQ(text(parts.password), "x");
}

} // namespace
