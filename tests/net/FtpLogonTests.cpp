// The logon script: its expansion, and logons as exact transcripts against a
// canned control connection.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FtpTestSupport.h"
#include "net/CalendarTime.h"
#include "net/FtpClient.h"

using namespace nettest;

namespace {

std::vector<std::string> expand(const std::string& script) {
    FtpLogonValues v;
    v.proxyUser = str("PU");
    v.proxyPassword = str("PP");
    v.user = str("U");
    v.password = str("P;1");
    v.host = str("h:2121");
    std::vector<std::string> out;
    for (const Str& command : expandLogonScript(str(script), v))
        out.push_back(text(command));
    return out;
}

TEST(FtpLogonScript, Expansion) {
    struct Case {
        const char* script;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"2,user %u;3,pass %p", {"2,user U", "3,pass P;1"}}, // a ";" in a value stays in it
        {"user %u@%h", {"user U@h:2121"}},
        {"%pu %pp %PU %Pp", {"PU PP PU PP"}}, // %pu wins over %p; names ignore case
        {"a%%b %x %", {"a%b x "}},            // "%%" is "%"; "%" before anything else is dropped
        {"a;;b", {"a", "b"}},
        {"a;;;b;", {"a", "b"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.script), c.commands) << c.script;
}

struct LogonCase {
    const char* name;
    const char* script; // empty: the built-in one
    ProxyType proxy;
    std::string userinfo;
    std::string urlHost; // empty: the canned server itself
    std::vector<std::string> replies;
    std::vector<std::string> expected; // {port} stands for the canned server's port
    int result;
};

class FtpLogon : public ::testing::TestWithParam<LogonCase> {};

TEST_P(FtpLogon, Transcript) {
    const LogonCase& c = GetParam();
    auto transcript = std::make_shared<FtpTranscript>();
    transcript->replies = c.replies;
    auto server = cannedFtpServer(transcript);
    ASSERT_TRUE(server->listening());
    std::string port = std::to_string(server->port());

    LoneFtp ftp;
    ftp.logonScript = str(c.script);
    ftp.settings.proxyType = c.proxy;
    // A proxy's credentials, whatever the route: only an FTP proxy gets them.
    ftp.settings.proxyUser = str("pu");
    ftp.settings.proxyPassword = str("pp");
    std::string url = ftpUrl(server->port(), "/", c.userinfo);
    if (c.proxy == ProxyType::FtpProxy) {
        ftp.settings.proxyHost = str("127.0.0.1");
        ftp.settings.proxyPort = server->port();
        url = "ftp://" + (c.userinfo.empty() ? "" : c.userinfo + "@") + c.urlHost + "/";
    }
    EXPECT_EQ(ftp.ftpLogon(str(url)), c.result);
    EXPECT_EQ(ftp.connection.socket().isOpen(), c.result == 0);
    EXPECT_EQ(ftp.setTimeAllowed, c.result == 0 ? 1 : 0);
    ftp.connection.close();
    server.reset();

    std::vector<std::string> expected;
    for (std::string line : c.expected) {
        std::size_t at = line.find("{port}");
        if (at != std::string::npos) line.replace(at, 6, port);
        expected.push_back(line);
    }
    EXPECT_EQ(transcript->received, expected);
}

const LogonCase logonCases[] = {
    {"AnonymousWithPassword",
     "",
     ProxyType::None,
     "",
     "",
     {"220 hi\r\n", "331 password\r\n", "230 in\r\n"},
     {"USER anonymous", "PASS 9@9"},
     0},
    {"UserAcceptedAtOnce",
     "",
     ProxyType::None,
     "bob:pw",
     "",
     {"220 hi\r\n", "230 in\r\n"},
     {"USER bob"},
     0},
    {"MultiLineGreeting",
     "",
     ProxyType::None,
     "bob:pw",
     "",
     {"220-Welcome\r\n220-more\r\n 220 not yet\r\n220 Done\r\n", "331 pw\r\n", "230 in\r\n"},
     {"USER bob", "PASS pw"},
     0},
    {"PasswordRefused",
     "",
     ProxyType::None,
     "bob:bad",
     "",
     {"220 hi\r\n", "331 pw\r\n", "530 Login incorrect.\r\n"},
     {"USER bob", "PASS bad"},
     -1},
    {"GreetingNotReady", "", ProxyType::None, "", "", {"421 busy\r\n"}, {}, -1},
    {"FtpProxyBuiltIn",
     "",
     ProxyType::FtpProxy,
     "",
     "h:2121",
     {"220 proxy\r\n", "331 pw\r\n", "331 more\r\n230 through\r\n"},
     {"USER anonymous@h:2121", "PASS 9@9"},
     0},
    {"FtpProxyDefaultPort",
     "",
     ProxyType::FtpProxy,
     "u:p",
     "h",
     {"220 proxy\r\n", "230 in\r\n"},
     {"USER u@h"},
     0},
    {"CustomScriptRunsEveryCommand",
     "user %pu;pass %pp;site %h;user %u;pass %p",
     ProxyType::FtpProxy,
     "u:p",
     "h",
     {"220 proxy\r\n", "331 pw\r\n", "230 ok\r\n", "200 site\r\n", "530 no\r\n"},
     {"USER pu", "PASS pp", "SITE h", "USER u"},
     -1},
    {"ProxyCredentialsNotForTheServer",
     "user %pu;pass %pp",
     ProxyType::None,
     "u:p",
     "",
     {"220 hi\r\n", "331 pw\r\n", "230 in\r\n"},
     {"USER anonymous", "PASS 9@9"},
     0},
    {"StarReadsOneMoreReply",
     "user %u;3,*",
     ProxyType::None,
     "u:p",
     "",
     {"220 hi\r\n", "331 wait\r\n230 done\r\n"},
     {"USER u"},
     0},
    {"ConditionSkipsCommand",
     "user %u;33,pass %p;23,site x",
     ProxyType::None,
     "u:p",
     "",
     {"220 hi\r\n", "230 in\r\n", "200 ok\r\n"},
     {"USER u", "SITE x"},
     0},
    // A CR LF from a decoded URL must not end the line and add a command.
    {"PasswordWithLineBreak",
     "",
     ProxyType::None,
     "u:a%0D%0ADELE%20x",
     "",
     {"220 hi\r\n", "331 pw\r\n", "230 in\r\n"},
     {"USER u"},
     -1},
    {"ServerCloses", "", ProxyType::None, "u:p", "", {"220 hi\r\n"}, {"USER u"}, -1},
};

INSTANTIATE_TEST_SUITE_P(Scripts, FtpLogon, ::testing::ValuesIn(logonCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Replies as the reader takes them: the class and the last line, or a
// failure that closes the control connection.
TEST(FtpReply, OddReplies) {
    struct Case {
        const char* name;
        std::string bytes;
        int result; // below 0: any failure
        std::string lastReply;
    };
    const std::string line1023(1019, 'x');
    const Case cases[] = {
        {"simple", "220 ok\r\n", 2, "220 ok"},
        {"bare LF", "331 pw\n", 3, "331 pw"},
        {"multi-line", "230-Welcome\r\n230-more\r\n\r\n230x\r\n230 Done\r\n", 2, "230 Done"},
        {"longest line", "220 " + line1023 + "\r\n", 2, "220 " + line1023},
        {"overlong line", "220 " + line1023 + "x\r\n", -1, ""},
        {"no digits", "hello\r\n", -1, ""},
        {"short code", "22\r\n", -1, ""},
        {"class out of range", "650 odd\r\n", -1, ""},
        {"closed mid-line", "220 o", -1, ""},
        {"closed mid-reply", "230-start\r\n230-more\r\n", -1, ""},
        {"closed at once", "", -1, ""},
    };
    for (const Case& c : cases) {
        CannedPeer server([&](platform::Socket& s) { sendText(s, c.bytes); });
        LoneFtp ftp;
        ASSERT_TRUE(ftp.connection.connectTo(str("127.0.0.1"), server.port(), 5000));
        int r = ftp.readReply(5000);
        if (c.result < 0) {
            EXPECT_LT(r, 0) << c.name;
            EXPECT_FALSE(ftp.connection.socket().isOpen()) << c.name;
        } else {
            EXPECT_EQ(r, c.result) << c.name;
            EXPECT_EQ(text(ftp.lastReply), c.lastReply) << c.name;
        }
    }
}

TEST(FtpReply, EndlessReplyFails) {
    CannedPeer server([](platform::Socket& s) {
        sendText(s, "220-start\r\n");
        // Until the client gives up (a send fails) or a bound is reached.
        for (int i = 0; i < 100000; ++i)
            if (!s.sendAll("220-more and more\r\n", 19)) return;
    });
    LoneFtp ftp;
    ASSERT_TRUE(ftp.connection.connectTo(str("127.0.0.1"), server.port(), 5000));
    // Too long (negative) or not complete in time (0), whichever comes first.
    EXPECT_LE(ftp.readReply(5000), 0);
    EXPECT_FALSE(ftp.connection.socket().isOpen());
}

TEST(FtpReply, SilenceIsNoReply) {
    CannedPeer server([](platform::Socket& s) {
        sendText(s, "220-start\r\n");
        char c;
        s.receive(&c, 1, 10000); // until the client closes
    });
    LoneFtp ftp;
    ASSERT_TRUE(ftp.connection.connectTo(str("127.0.0.1"), server.port(), 5000));
    EXPECT_EQ(ftp.readReply(300), 0);
    EXPECT_FALSE(ftp.connection.socket().isOpen());
}

TEST(FtpReply, PasvRepliesOutOfRangeFail) {
    const char* replies[] = {
        "227 Entering Passive Mode (127,0,0,1,256,1).\r\n",
        "227 Entering Passive Mode (127,0,0,1,4).\r\n",
        "227 Entering Passive Mode (127,0,0,1,99999999999,1).\r\n",
        "227 Entering Passive Mode.\r\n",
        "227 (300,0,0,1,4,1)\r\n",
    };
    for (const char* reply : replies) {
        auto transcript = std::make_shared<FtpTranscript>();
        transcript->replies = {"220 hi\r\n", "230 in\r\n", reply};
        auto server = cannedFtpServer(transcript);
        LoneFtp ftp;
        ftp.passive = 1;
        ASSERT_EQ(ftp.ftpLogon(str(ftpUrl(server->port(), "/", "u:p"))), 0);
        EXPECT_FALSE(ftp.openDataChannel()) << reply;
        EXPECT_FALSE(ftp.dataSocket().isOpen()) << reply;
        ftp.connection.close();
        server.reset();
        EXPECT_EQ(transcript->received.back(), "PASV");
    }
}

TEST(FtpReply, CommandsWithLineBreaksAreNotSent) {
    auto transcript = std::make_shared<FtpTranscript>();
    transcript->replies = {"220 hi\r\n", "230 in\r\n", "213 5\r\n"};
    auto server = cannedFtpServer(transcript);
    LoneFtp ftp;
    ASSERT_EQ(ftp.ftpLogon(str(ftpUrl(server->port(), "/", "u:p"))), 0);
    EXPECT_LT(ftp.ftpSize(str("/a\r\nDELE /b")), 0);
    EXPECT_LT(ftp.sendCommand(str(std::string(FtpClient::maxCommand + 1, 'x'))), 0);
    EXPECT_EQ(ftp.ftpSize(str("/a")), 0);
    EXPECT_EQ(ftp.transfer.sizeKnown, 1);
    EXPECT_EQ(ftp.transfer.totalSize, 5u);
    ftp.connection.close();
    server.reset();
    EXPECT_EQ(transcript->received, (std::vector<std::string>{"USER u", "SIZE /a"}));
}

TEST(FtpReply, ModificationTime) {
    struct Case {
        const char* reply;
        int valid;
        const char* expected; // YYYY-MM-DD hh:mm:ss
    };
    const Case cases[] = {
        {"213 20240301120003\r\n", 1, "2024-03-01 12:00:02"},
        {"213 19991231235959\r\n", 1, "1999-12-31 23:59:58"},
        {"213 20241301120000\r\n", 0, ""}, // month 13
        {"213 2024\r\n", 0, ""},
        {"550 No such file\r\n", 0, ""},
    };
    for (const Case& c : cases) {
        auto transcript = std::make_shared<FtpTranscript>();
        transcript->replies = {"220 hi\r\n", "230 in\r\n", c.reply};
        auto server = cannedFtpServer(transcript);
        LoneFtp ftp;
        ASSERT_EQ(ftp.ftpLogon(str(ftpUrl(server->port(), "/", "u:p"))), 0);
        platform::FileTime time = 0;
        std::int32_t valid = -1;
        EXPECT_EQ(ftp.ftpGetTime(str("/f"), time, valid), 0) << c.reply;
        EXPECT_EQ(valid, c.valid) << c.reply;
        if (valid) {
            CalendarTime t;
            fileTimeToCalendar(time, t);
            char shown[32];
            std::snprintf(shown, sizeof shown, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month,
                          t.day, t.hour, t.minute, t.second);
            EXPECT_STREQ(shown, c.expected);
        }
        ftp.connection.close();
        server.reset();
    }
}

} // namespace
