/*
 * Checks the request text and the reading of response heads without opening a connection. Tests
 * set options on the client, build a request from a URL, and compare the resulting text or the
 * fields the client took from the URL. Response heads are put straight into the client and parsed.
 * One client serves a whole test, so a later build also shows what carries over from the request
 * before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/HttpClient.h"

namespace {

// Goes by the stored length, so a zero byte in the text would not cut the comparison short.
std::string text(const Str& s) {
    return std::string(s.chars, static_cast<std::size_t>(s.length));
}
Str str(const std::string& s) {
    return fromBytes(s.data(), static_cast<std::int32_t>(s.size()), true);
}

class RequestText : public ::testing::Test {
  protected:
    // A fixed agent name and no keep-alive make the whole text predictable, so tests can compare
    // it byte for byte.
    RequestText() {
        http.settings.userAgent = str("Zolk-Test");
        http.keepAliveWanted = 0;
    }
    // The check does not stop the test when building fails: the failure is recorded with its URL
    // and whatever text the client holds is still returned.
    std::string build(const std::string& url, RequestKind kind = RequestKind::get) {
        EXPECT_GT(http.buildRequest(str(url), kind), 0) << url;
        return text(http.requestText);
    }
    // Has to stand before the client, which is constructed from it; members are built in the order
    // they are declared.
    ConnectionSettings settings;
    HttpClient http{settings};
};

TEST_F(RequestText, DirectFormIsByteExact) {
    // In the query the first "?" stays but "=" is escaped, so "?x=1" goes out as "?x%3D1". With no
    // resume offset set there is no Range line.
    EXPECT_EQ(build("http://h/a b?x=1"), "GET /a%20b?x%3D1 HTTP/1.1\r\n"
                                         "Accept: */*\r\n"
                                         "Host: h\r\n"
                                         "Referer: h\r\n"
                                         "User-Agent: Zolk-Test\r\n"
                                         "Connection: close\r\n"
                                         "Pragma: no-cache\r\n"
                                         "Cache-Control: no-cache\r\n"
                                         "\r\n");
    EXPECT_EQ(text(http.connection.targetScheme), "http");
}

TEST_F(RequestText, ProxyFormCarriesTheUrlWithoutCredentials) {
    http.settings.proxyType = ProxyType::Http;
    http.keepAliveWanted = 1;
    // A nonzero offset adds an open-ended range, here "bytes=1000-", and the keep-alive wish goes
    // out under the proxy's header name.
    http.transfer.resumeOffset = 1000;
    EXPECT_EQ(build("http://u:secret@h:8080/a b?x=1", RequestKind::head),
              "HEAD http://h:8080/a%20b?x%3D1 HTTP/1.1\r\n"
              "Accept: */*\r\n"
              "Host: h:8080\r\n"
              "Referer: h:8080\r\n"
              "User-Agent: Zolk-Test\r\n"
              "Proxy-Connection: Keep-Alive\r\n"
              "Range: bytes=1000-\r\n"
              "Pragma: no-cache\r\n"
              "Cache-Control: no-cache\r\n"
              "\r\n");
    EXPECT_EQ(text(http.serverUser), "u");
    EXPECT_EQ(text(http.serverPassword), "secret");
    EXPECT_TRUE(http.transfer.headRequest);
}

TEST_F(RequestText, FtpUrlThroughHttpProxyKeepsItsPort) {
    http.settings.proxyType = ProxyType::Http;
    std::string r = build("ftp://h/pub");
    EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET ftp://h/pub HTTP/1.1");
    // The Host line names port 21 although the URL gives none, while the request line keeps the
    // URL without it.
    EXPECT_NE(r.find("\r\nHost: h:21\r\n"), std::string::npos);
    EXPECT_EQ(text(http.connection.targetScheme), "ftp");
}

// An https URL is asked directly (in the tunnel), never in proxy form, and its
// usual port is 443. The tunnel is the https request's alone: a plain URL
// after it (a redirect to https in the middle of a source) goes in proxy form
// again.
TEST_F(RequestText, HttpsNeverGoesInProxyForm) {
    http.settings.proxyType = ProxyType::Http;
    std::string r = build("https://u:p@h/a");
    EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET /a HTTP/1.1");
    EXPECT_NE(r.find("\r\nHost: h\r\n"), std::string::npos);
    EXPECT_NE(r.find("\r\nConnection: close\r\n"), std::string::npos);
    // The tunnel is recorded for this request only; the configured proxy type stays Http, which is
    // what lets the plain URL below return to proxy form.
    EXPECT_EQ(http.requestProxy, ProxyType::HttpsConnect);
    EXPECT_TRUE(http.connection.secureTarget);
    r = build("https://h:8443/a");
    EXPECT_NE(r.find("\r\nHost: h:8443\r\n"), std::string::npos);
    // The scheme decides, not the port: http on 443 is still a plain proxied request, and the port
    // is written out because it is not the usual one for http.
    r = build("http://h:443/a");
    EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET http://h:443/a HTTP/1.1");
    EXPECT_NE(r.find("\r\nHost: h:443\r\n"), std::string::npos);
    EXPECT_NE(r.find("\r\nProxy-Connection: close\r\n"), std::string::npos);
    EXPECT_EQ(http.requestProxy, ProxyType::Http);
    EXPECT_EQ(http.settings.proxyType, ProxyType::Http);
    EXPECT_FALSE(http.connection.secureTarget);
}

// A connection is left for the next request only when it was wanted, the
// head allows it (HTTP/1.1 without "close", HTTP/1.0 only with
// "keep-alive") and the body's end is known: a length, chunks, or no body.
TEST_F(RequestText, AConnectionIsKeptOnlyWhenTheAnswersEndIsKnown) {
    // The "Upgrade ,CLOSE" entry needs the header read as a list, with spaces trimmed and case
    // ignored. In the 206 entries a Content-Range alone does not tell where the body ends; only
    // the Content-Length beside it does.
    const struct {
        RequestKind kind;
        const char* head;
        bool kept;
    } cases[] = {
        {RequestKind::get, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", true},
        {RequestKind::get, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        {RequestKind::get, "HTTP/1.1 200 OK\r\n\r\n", false}, // up to the close
        {RequestKind::get, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 5\r\n\r\n",
         false},
        {RequestKind::get,
         "HTTP/1.1 200 OK\r\nConnection: Upgrade ,CLOSE\r\nContent-Length: 5\r\n\r\n", false},
        {RequestKind::get,
         "HTTP/1.1 200 OK\r\nProxy-Connection: close\r\nContent-Length: 5\r\n\r\n", false},
        {RequestKind::get, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n", false},
        {RequestKind::get, "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 5\r\n\r\n",
         true},
        {RequestKind::get, "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n\r\n", false},
        {RequestKind::get, "HTTP/1.1 204 No Content\r\n\r\n", true},
        {RequestKind::get, "HTTP/1.1 304 Not Modified\r\n\r\n", true},
        {RequestKind::head, "HTTP/1.1 200 OK\r\n\r\n", true},
        {RequestKind::get, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4/*\r\n\r\n",
         false},
        {RequestKind::get,
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4/*\r\nContent-Length: "
         "5\r\n\r\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        // Each head is tried with and without the wish for keep-alive; without it the grant has to
        // be 0 even for a head that would allow it.
        for (int wanted : {0, 1}) {
            http.keepAliveWanted = wanted;
            // Building comes first because the kind of request matters to the parser: the same
            // head with no length ends at once for HEAD but runs up to the close for GET.
            build("http://h/a", c.kind);
            http.responseHead = str(c.head);
            EXPECT_GT(http.parseResponseHead(), 0);
            EXPECT_EQ(http.keepAliveGranted, wanted && c.kept ? 1 : 0);
        }
    }
}

TEST_F(RequestText, EmptyPathBecomesSlash) {
    // A bare name without a scheme is taken as an http host, and the empty path is filled in as
    // "/".
    EXPECT_EQ(build("h").substr(0, 16), "GET / HTTP/1.1\r\n");
    http.settings.proxyType = ProxyType::Http;
    EXPECT_EQ(build("http://h").substr(0, 27), "GET http://h/ HTTP/1.1\r\nAcc");
}

TEST_F(RequestText, RedirectToPathReplacesOnlyThePath) {
    build("http://h:81/old/x?y");
    // Put into the finished request so the next build can show that a path-only address keeps the
    // headers already there.
    http.setHeader("Authorization", str("Basic abc"));
    ASSERT_GT(http.buildRequest(str("/new dir/f"), RequestKind::get), 0);
    std::string r = text(http.requestText);
    EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET /new%20dir/f HTTP/1.1");
    EXPECT_NE(r.find("\r\nAuthorization: Basic abc\r\n"), std::string::npos);

    http.settings.proxyType = ProxyType::Http;
    build("http://h:81/old");
    ASSERT_GT(http.buildRequest(str("/n"), RequestKind::get), 0);
    r = text(http.requestText);
    EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET http://h:81/n HTTP/1.1");
}

TEST_F(RequestText, ControlBytesNeverReachTheRequestLine) {
    // Escapes already in the URL stay as they are, so "%0D%0A" is neither decoded into a line
    // break nor escaped again; the colon and the space are escaped as usual.
    std::string r = build("http://h/a%0D%0AX-Injected: 1");
    EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET /a%0D%0AX-Injected%3A%201 HTTP/1.1");
    // In the host part the same escapes make the build fail, since the host is also written into a
    // header line.
    EXPECT_EQ(http.buildRequest(str("http://h%0D%0AX:1/"), RequestKind::get), -1);
    EXPECT_TRUE(http.errorFlag);
}

TEST_F(RequestText, RejectsBadInput) {
    EXPECT_EQ(http.buildRequest(str("http://h/"), static_cast<RequestKind>(2)), -1);
    EXPECT_TRUE(http.errorFlag);
    EXPECT_EQ(http.buildRequest(str("gopher://h/"), RequestKind::get), -1);
    // A path alone depends on a server named by an earlier URL, so this needs a client that has
    // built nothing; the fixture's has already been given one.
    ConnectionSettings freshSettings;
    HttpClient fresh(freshSettings);
    EXPECT_EQ(fresh.buildRequest(str("/path"), RequestKind::get), -1); // no server yet
}

TEST_F(RequestText, SetHeaderInsertsReplacesAndRemoves) {
    build("http://h/");
    http.setHeader("X-One", str("1"));
    // Names match in any case, so this replaces the value instead of adding a second line.
    http.setHeader("x-one", str("2"));
    EXPECT_EQ(text(http.getHeader("X-ONE", true)), "2");
    // An empty value removes the whole line.
    http.setHeader("X-One", Str());
    EXPECT_EQ(text(http.requestText).find("X-One"), std::string::npos);
    http.setHeader("Absent", Str()); // nothing to remove
    EXPECT_EQ(text(http.requestText).substr(text(http.requestText).size() - 4), "\r\n\r\n");
    std::string before = text(http.requestText);
    http.setHeader("Pragma", str("x"), 1); // no second occurrence: inserted
    EXPECT_NE(text(http.requestText).find("\r\nPragma: no-cache\r\n"), std::string::npos);
    EXPECT_NE(text(http.requestText).find("\r\nPragma: x\r\n\r\n"), std::string::npos);
}

} // namespace
