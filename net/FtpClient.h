#pragma once
#include <cstdint>
#include <vector>

#include "core/Str.h"
#include "net/BodyFile.h"
#include "net/BodyPump.h"
#include "net/ByteStream.h"
#include "net/Connection.h"
#include "net/ConnectionSettings.h"
#include "net/SocketStream.h"
#include "net/StreamStack.h"
#include "net/TransferState.h"
#include "platform/FileTime.h"
#include "platform/Files.h"
#include "platform/Sockets.h"

enum class FtpDirection { receive, send };

// The FTP client: one control connection per server, kept across files, a
// logon script, SIZE/MDTM/REST before a download, passive or active data
// connections (active also behind SOCKS, by BIND), and STOR uploads.
//
// Whenever a reply cannot be read in full (time-out, error, the server
// closed, a malformed or overlong reply) the control connection is closed: a
// late reply would otherwise be taken as the answer to the next command.
class FtpClient {
  public:
    explicit FtpClient(ConnectionSettings& settings);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    ConnectionSettings& settings;
    Connection connection; // the control connection
    Str serverHost;
    Str serverUser;
    Str serverPassword;
    std::int32_t serverPort = 0;
    bool errorFlag = false;
    TransferState transfer;
    BodyPump pump{settings, transfer};

    std::int32_t passive = 1;        // passive mode where the proxy type leaves the choice
    std::int32_t setTimeAllowed = 0; // send the file's time with MDTM after an upload
    Str remotePath;                  // path of the latest ftp URL ("/" when it has none)
    Str logonScript;                 // empty: the built-in script for the proxy type
    Str lastReply;                   // the last line of the latest reply
    std::int32_t forceBinaryUpload = 0;

    // The reply class (1-5, the first digit of its last line), 0 when nothing
    // complete arrived within `waitMs`, or negative on an error, a closed
    // connection or a malformed reply.
    std::int32_t readReply(std::int32_t waitMs);
    // Sends one command line (CR LF is appended) and reads its reply within
    // replyLimit(). An empty line sends nothing and only reads a reply. A line
    // holding CR, LF or NUL, or longer than maxCommand, is not sent: negative.
    std::int32_t sendCommand(const Str& line);
    // Runs the logon script: 0, or -1 when a command failed or was answered
    // with class 4 or 5, or got no answer.
    std::int32_t runLogonScript();
    // Logs on to the server of an ftp URL, or keeps the open control
    // connection (taken as logged on). 0 or -1.
    std::int32_t ftpLogon(const Str& url);
    // 0 (sizeKnown and totalSize set when the server answered with the size) or -1.
    std::int32_t ftpSize(const Str& path);
    // 0 (`valid` 1 and the time when the server answered with one) or -1.
    std::int32_t ftpGetTime(const Str& path, platform::FileTime& time, std::int32_t& valid);
    // Sets the remote file's time: 0 (`accepted` 1 when the server took it) or -1.
    std::int32_t ftpSetTime(const Str& path, platform::FileTime time, std::int32_t& accepted);
    // Renames a file on the server (RNFR, RNTO): 0 when the server did, else -1.
    std::int32_t ftpRename(const Str& from, const Str& to);
    // Deletes a file on the server (DELE): 0 when the server did, else -1.
    std::int32_t ftpDelete(const Str& path);
    // Prepares the data connection of the next transfer; false when it could
    // not be made.
    bool openDataChannel();
    // Moves the data of one RETR or STOR, closes the data connection and reads
    // the final reply: its class; or, when the data failed (errorFlag set), the
    // count moved or -1.
    std::int64_t transferData(FtpDirection direction, BodyFile* toFile, platform::File* fromFile,
                              std::int64_t count, Str* memory);
    // Receives the file started by ftpStartRetrieve into a file or memory: 0,
    // or -1 with errorFlag set when data are missing or the server did not
    // confirm the transfer.
    std::int32_t ftpReceive(BodyFile* file, Str* memory);
    // Sends `count` bytes of a file for the STOR started by ftpStartStore:
    // as transferData.
    std::int64_t ftpSend(platform::File& file, std::int64_t count);
    // 1 when the server has begun to send the file of the URL, 0 otherwise.
    std::int32_t ftpStartRetrieve(const Str& url);
    // 1 when the server is ready to receive the file of the URL, 0 otherwise.
    std::int32_t ftpStartStore(const Str& url);

    void closeDataSockets();
    // The passive data connection, or the listening or SOCKS-bound one.
    platform::Socket& dataSocket() { return dataStack_.socket(); }
    // From another thread: shuts the data connections down (see StreamStack).
    void shutDownData() {
        acceptedStream_.shutDown();
        dataStack_.shutDown();
    }
    // Whether the data connection is passive with the current proxy type.
    bool passiveMode() const;

    static constexpr std::int32_t replyWait = 5000;  // ms for one reply
    static constexpr std::int32_t maxLine = 1024;    // a reply line of this length or more fails
    static constexpr std::int32_t maxReply = 65536;  // all lines of one reply together
    static constexpr std::int32_t maxCommand = 1022; // a command line without its CR LF
    // The wait for a reply a busy server may be slow to give (the greeting, the
    // logon, a command, the end of a transfer): the receive limit, at least
    // replyWait. A slow server is not a dead one; replyWait alone is kept for
    // a reply that may never come (the logon script's "*").
    std::int32_t replyLimit() const {
        return settings.receiveTimeout > replyWait ? settings.receiveTimeout : replyWait;
    }

  private:
    // One reply line into `buffer`: its length, or negative (see readReply).
    std::int32_t readReplyLine(char* buffer, std::int32_t& used, std::int64_t deadline);
    std::int32_t failReply(std::int32_t result);
    std::int32_t sendFormatted(const char* verb, const Str& argument);
    bool openPassiveData();
    bool openActiveData();
    ByteStream* dataConnection();

    // The data connection through the route's filters, or the socket that
    // listens for the server in active mode (or the proxy's BIND).
    StreamStack dataStack_;
    // The data connection accepted in active mode.
    SocketStream acceptedStream_;
};

// Whether a file name (or a path: its file-name part) names a text file, which
// FTP moves with its line ends converted: "lst", "txt", "htm", "html", "shtml".
bool isTextFileName(const Str& name);
// A LF without a CR before it becomes CR LF; everything else stays.
void convertLineEnds(Str& text);
// Converts a file's line ends in place, keeping its last-write time as all
// three of its times. 1 when the file was rewritten.
int convertFileLineEnds(const char* path);

// The commands of a logon script with its placeholders filled in: ";" ends a
// command (a run of them ends it once); %pu, %pp, %u, %p, %h and %% as the
// logon defines them; "%" before anything else is dropped.
struct FtpLogonValues {
    Str proxyUser;
    Str proxyPassword;
    Str user;
    Str password;
    Str host; // with ":" and the port when it is not 21
};
std::vector<Str> expandLogonScript(const Str& script, const FtpLogonValues& values);
// The built-in scripts.
inline constexpr const char* ftpProxyLogonScript = "2,user %u@%h;3,pass %p;3,*";
inline constexpr const char* defaultLogonScript = "2,user %u;3,pass %p";
