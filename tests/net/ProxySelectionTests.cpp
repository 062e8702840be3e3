// Proxy selection: the proxy list's entries per scheme, the bypass rules, and
// the system's proxy setting (registry on Windows, environment natively).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "core/Text.h"
#include "net/ConnectionSettings.h"
#include "net/NetContext.h"
#include "net/ProxySelection.h"
#include "net/Route.h"
#include "net/Scrambler.h"
#include "net/SystemProxy.h"
#include "net/Url.h"
#include "tests/support/RegistryFixture.h"

using namespace nettest;

namespace {

TEST(ProxySelection, EntryForScheme) {
    struct Case {
        const char* list;
        const char* scheme;
        int result;
        ProxyType type;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"", "http", 0, ProxyType::None, "", 0},
        {"proxy:3128", "http", 0, ProxyType::Http, "proxy", 3128},
        {"proxy:3128", "ftp", 0, ProxyType::Http, "proxy", 3128},
        {"proxy", "http", 0, ProxyType::Http, "proxy", 80},
        {"http=p1:3128;ftp=p2:21", "ftp", 0, ProxyType::Http, "p2", 21},
        {"http=p1:3128;ftp=p2:21", "http", 0, ProxyType::Http, "p1", 3128},
        {"http=p1:3128;socks=s:1080", "ftp", 0, ProxyType::Socks4, "s", 1080},
        {"http=p1:3128", "ftp", 0, ProxyType::None, "", 0},
        {"socks=socks5://s:1080", "http", 0, ProxyType::Socks4, "s", 1080},
        {"socks=s", "http", 0, ProxyType::Socks4, "s", 0},
        {"socks=", "http", 0, ProxyType::None, "", 0},
        {"http=", "http", 0, ProxyType::None, "", 0},
        {"https://p", "http", 0, ProxyType::HttpsConnect, "p", 443},
        {"socks5://s:1080", "ftp", 0, ProxyType::Socks5, "s", 1080},
        {"ftp=ftp://fp", "ftp", 0, ProxyType::FtpProxy, "fp", 21},
        {"http=gopher://p:1", "http", -1, ProxyType::None, "", 0},
        {"http=://p", "http", -1, ProxyType::None, "", 0},
    };
    for (const Case& c : cases) {
        ConnectionSettings connection;
        connection.proxyList = str(c.list);
        EXPECT_EQ(selectProxy(connection, str(c.scheme)), c.result) << c.list << " " << c.scheme;
        EXPECT_EQ(connection.proxyType, c.type) << c.list << " " << c.scheme;
        if (c.type != ProxyType::None) {
            EXPECT_EQ(text(connection.proxyHost), c.host) << c.list;
            EXPECT_EQ(connection.proxyPort, c.port) << c.list;
        }
    }
}

TEST(ProxySelection, Credentials) {
    ConnectionSettings plain;
    plain.proxyList = str("http=http://user:pa:ss@p:3128");
    ASSERT_EQ(selectProxy(plain, str("http")), 0);
    EXPECT_EQ(text(plain.proxyUser), "user");
    EXPECT_EQ(text(plain.proxyPassword), "pa:ss");

    Str token = str("user:secret");
    scrambleText(token);
    ConnectionSettings scrambled;
    scrambled.proxyList = str("socks5://" + text(token) + "@s:1080");
    ASSERT_EQ(selectProxy(scrambled, str("ftp")), 0);
    EXPECT_EQ(scrambled.proxyType, ProxyType::Socks5);
    EXPECT_EQ(text(scrambled.proxyUser), "user");
    EXPECT_EQ(text(scrambled.proxyPassword), "secret");

    // A URL that goes directly keeps nothing of the proxy chosen before it.
    const struct {
        const char* list;
        const char* scheme;
    } direct[] = {
        {"", "http"}, {"http=p:3128", "ftp"}, {"ftp=p:21", "http"}, {"http=;ftp=p", "http"}};
    for (const auto& d : direct) {
        SCOPED_TRACE(d.list);
        ConnectionSettings settings;
        settings.proxyList = str("socks5://user:pw@s:1080");
        ASSERT_EQ(selectProxy(settings, str("ftp")), 0);
        settings.proxyList = str(d.list);
        ASSERT_EQ(selectProxy(settings, str(d.scheme)), 0);
        EXPECT_EQ(settings.proxyType, ProxyType::None);
        EXPECT_EQ(text(settings.proxyUser), "");
        EXPECT_EQ(text(settings.proxyPassword), "");
        EXPECT_EQ(text(settings.proxyHost), "");
        EXPECT_EQ(settings.proxyPort, 0);
    }
    // Nor does a host that the bypass list sends directly.
    NetContext net;
    net.settings.proxyList = str("socks5://user:pw@127.0.0.1:1");
    net.settings.bypassList = str("127.0.0.1");
    net.openSource(str("http://127.0.0.1:1/"));
    EXPECT_EQ(net.settings.proxyType, ProxyType::None);
    EXPECT_EQ(text(net.settings.proxyUser), "");
    EXPECT_EQ(text(net.settings.proxyPassword), "");
}

TEST(ProxySelection, BypassRules) {
    struct Case {
        const char* list;
        const char* host;
        const char* address; // what the host resolves to ("": nothing)
        int bypass;
    };
    const Case cases[] = {
        {"", "localhost", "127.0.0.1", 0},
        {"*.corp;10.*", "a.corp", "", 1},
        {"*.corp;10.*", "A.CORP", "", 1},
        {"*.corp;10.*", "corp", "", 0},
        {"*.corp;10.*", "files", "10.1.2.3", 1},
        {"*.corp;10.*", "files", "11.10.2.3", 0},
        {" host?.lan ; x", "HOST1.lan", "", 1},
        {"host?.lan", "host12.lan", "", 0},
        {"<local>", "nas", "192.168.1.40", 1},
        {"<LOCAL>", "127.0.0.1", "127.0.0.1", 1},
        {"<local>", "web", "192.168.2.40", 0},
        {"<local>", "nas", "", 0},
        {"a;;<local>", "nas", "192.168.1.40", 0}, // the empty entry ends the scan
        {"a;;b", "b", "", 0},
        {"192.168.*", "web", "192.168.2.40", 1},
        {"*", "anything", "", 1},
    };
    const std::vector<std::uint32_t> own = {0xC0A80117u}; // 192.168.1.23
    for (const Case& c : cases)
        EXPECT_EQ(bypassListMatches(str(c.list), str(c.host), str(c.address), own), c.bypass)
            << c.list << " / " << c.host;
}

TEST(ProxySelection, BypassResolvesTheHost) {
    ConnectionSettings connection;
    EXPECT_EQ(bypassesProxy(connection, str("localhost")), 0); // empty list: never
    connection.bypassList = str("127.0.0.*");
    EXPECT_EQ(bypassesProxy(connection, str("localhost")), 1);
    connection.bypassList = str("<local>");
    EXPECT_EQ(bypassesProxy(connection, str("127.0.0.1")), 1);
}

// The way to a URL as every request and the internet check take it: the
// bypass list first, then the scheme's proxy, and https never in proxy form.
TEST(ProxySelection, ChooseRoute) {
    struct Case {
        const char* url;
        ProxyType type;
        const char* proxyHost;
    };
    const Case cases[] = {
        {"http://mirror.example/b", ProxyType::Http, "web"},
        {"https://mirror.example/b", ProxyType::HttpsConnect, "web"},
        {"ftp://mirror.example/b", ProxyType::FtpProxy, "ftpgate"},
        {"http://127.0.0.1/b", ProxyType::None, ""},
        {"https://127.0.0.1/b", ProxyType::None, ""},
    };
    for (const Case& c : cases) {
        ConnectionSettings settings;
        settings.proxyList =
            str("http=http://u:p@web:3128;https=http://web:3128;ftp=ftp://ftpgate:21");
        // Only the bypassed cases have a list: the others' names are not
        // looked up.
        if (c.type == ProxyType::None) settings.bypassList = str("127.0.0.1");
        UrlParts parts;
        ASSERT_TRUE(parseUrl(str(c.url), parts));
        ASSERT_EQ(chooseRoute(settings, parts), 0) << c.url;
        EXPECT_EQ(settings.proxyType, c.type) << c.url;
        EXPECT_EQ(text(settings.proxyHost), c.proxyHost) << c.url;
        if (c.type == ProxyType::None) {
            EXPECT_TRUE(settings.proxyUser.empty()) << c.url;
        }
    }
}

// Routes decide which requests share a connection: an HTTP proxy in proxy
// form serves every target, every other route one target only, and a tunnel
// opened with other credentials is another connection.
TEST(ProxySelection, RouteEquality) {
    ConnectionSettings proxy;
    proxy.proxyHost = str("web");
    proxy.proxyPort = 3128;
    proxy.proxyUser = str("u");
    ConnectionSettings otherUser;
    otherUser.proxyHost = str("web");
    otherUser.proxyPort = 3128;
    otherUser.proxyUser = str("v");
    auto route = [](const ConnectionSettings& s, ProxyType type, const char* host, bool tls) {
        return routeOf(s, type, str(host), 80, tls);
    };
    EXPECT_TRUE(route(proxy, ProxyType::Http, "a", false) ==
                route(proxy, ProxyType::Http, "b", false));
    EXPECT_FALSE(route(proxy, ProxyType::HttpsConnect, "a", true) ==
                 route(proxy, ProxyType::HttpsConnect, "b", true));
    EXPECT_FALSE(route(proxy, ProxyType::Socks5, "a", false) ==
                 route(otherUser, ProxyType::Socks5, "a", false));
    EXPECT_FALSE(route(proxy, ProxyType::None, "a", false) ==
                 route(proxy, ProxyType::None, "a", true));
    EXPECT_TRUE(route(proxy, ProxyType::None, "a", false) ==
                route(otherUser, ProxyType::None, "a", false));
    EXPECT_FALSE(route(proxy, ProxyType::None, "a", false) == Route());
}

TEST(ProxySelection, WildcardsDoNotBlowUp) {
    std::string text(200, 'a');
    std::string pattern;
    for (int i = 0; i < 30; ++i)
        pattern += "*a";
    pattern += "b";
    EXPECT_FALSE(wildcardMatch(pattern, text, sameCharAsciiNoCase));
}

TEST(ProxySelection, OwnSettings) {
    ConnectionSettings connection;
    setupProxy(connection, str("proxy:3128"), str("<local>"), 1);
    EXPECT_EQ(text(connection.proxyList), "proxy:3128");
    EXPECT_EQ(text(connection.bypassList), "<local>");
    EXPECT_FALSE(connection.userAgent.empty());

    connection.userAgent = str("Zolk/1.0");
    setupProxy(connection, str(""), str(""), 1);
    EXPECT_EQ(text(connection.userAgent), "Zolk/1.0");
    EXPECT_TRUE(connection.proxyList.empty());
}

TEST(SystemProxy, Environment) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* list;
        const char* bypass;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{{"http_proxy", "http://p:3128/"}}, "http=http://p:3128/", ""},
        {{{"http_proxy", "p:3128"}, {"ftp_proxy", "f:21"}}, "http=p:3128;ftp=f:21", ""},
        {{{"all_proxy", "socks5h://s:1080"}}, "http=socks5://s:1080;ftp=socks5://s:1080", ""},
        {{{"ALL_PROXY", "socks4a://s:1080"}, {"http_proxy", "p:8080"}},
         "http=p:8080;ftp=socks4://s:1080",
         ""},
        {{{"HTTP_PROXY", "p:3128"}}, "", ""}, // not taken in upper case
        {{{"http_proxy", "p:3128"},
          {"no_proxy",
           "localhost, .corp,*.lan, example.com:8080,10.0.0.0/8,172.16.0.0/12,1.2.3.4"}},
         "http=p:3128",
         "localhost;*.localhost;*.corp;*.lan;example.com;*.example.com;10.*;1.2.3.4"},
        {{{"NO_PROXY", "*"}}, "", "*"},
    };
    for (const Case& c : cases) {
        SystemProxy proxy;
        readEnvironmentProxy(
            [&](const char* name, std::string& value) {
                auto it = c.env.find(name);
                if (it == c.env.end()) return false;
                value = it->second;
                return true;
            },
            proxy);
        EXPECT_EQ(text(proxy.proxyList), c.list);
        EXPECT_EQ(text(proxy.bypassList), c.bypass);
    }
}

TEST(SystemProxy, Registry) {
    if (!registryAvailable()) GTEST_SKIP() << "no registry here";
    ScopedRegistryKey key("Software\\ZolkTest\\InternetSettings");
    key.setText("ProxyServer", " http=p1:3128;ftp=p2:21 ");
    key.setText("ProxyOverride", "*.corp;<local>");
    key.setText("User Agent", "Agent/2.0");

    SystemProxy proxy;
    readRegistryProxy(key.name(), proxy);
    EXPECT_TRUE(proxy.proxyList.empty()); // no ProxyEnable: direct
    EXPECT_EQ(text(proxy.userAgent), "Agent/2.0");

    key.setDword("ProxyEnable", 0);
    readRegistryProxy(key.name(), proxy);
    EXPECT_TRUE(proxy.proxyList.empty());

    key.setText("ProxyEnable", "1"); // not a 4-byte number
    readRegistryProxy(key.name(), proxy);
    EXPECT_TRUE(proxy.proxyList.empty());

    key.setDword("ProxyEnable", 1);
    readRegistryProxy(key.name(), proxy);
    EXPECT_EQ(text(proxy.proxyList), "http=p1:3128;ftp=p2:21");
    EXPECT_EQ(text(proxy.bypassList), "*.corp;<local>");
}

} // namespace
