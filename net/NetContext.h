#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Str.h"
#include "net/ConnectionSettings.h"
#include "net/FtpClient.h"
#include "net/HttpClient.h"
#include "net/Route.h"
#include "net/TransferState.h"

// How the opened source or destination is reached.
enum class TransportKind : std::int32_t { Http = 0, Ftp = 1, LocalFile = 2 };

// The network state of one update cycle: the settings, the HTTP and FTP
// clients that share them, and the transfer operations on top of them. A
// source or destination is opened by URL or folder path; files are then
// fetched from it and stored at it by name. Everything runs on the update
// thread except `stopTransfer`, which the user-interface thread calls to stop
// a transfer.
class NetContext {
  public:
    NetContext() = default;
    ~NetContext();
    NetContext(const NetContext&) = delete;
    NetContext& operator=(const NetContext&) = delete;

    ConnectionSettings settings;
    HttpClient http{settings};
    FtpClient ftp{settings};

    Str baseUrl;     // the opened source or destination; names are appended to it as they are
    Str localFolder; // local folder, with its trailing separator, for the local side of a file
    Str checkUrl;    // target of the internet check; empty: defaultCheckHost
    Str localPath;   // LocalFile transfers: the file copied from (download) or to (upload)
    std::int32_t checkTimeout = 10; // seconds the internet check may take
    std::int32_t checkMode = 0;     // 0 no check, 1 full, 2 name resolution only
    std::int32_t skipIfSameSize = 0;
    std::int32_t skipped = 0;    // the latest download was skipped for equal size
    std::uint32_t localSize = 0; // size of the local copy, for skipIfSameSize
    TransportKind transport = TransportKind::LocalFile;

    // Of the client of the opened source (HTTP for a folder): its connection,
    // the state of its latest transfer, and whether that transfer failed.
    Connection& connection() {
        return transport == TransportKind::Ftp ? ftp.connection : http.connection;
    }
    TransferState& transfer() {
        return transport == TransportKind::Ftp ? ftp.transfer : http.transfer;
    }
    bool errorFlag() const {
        return transport == TransportKind::Ftp ? ftp.errorFlag : http.errorFlag;
    }
    // Why the latest start of TLS failed (only HTTP carries it).
    const Str& tlsFailure() const { return http.connection.tlsFailure(); }

    // 1 when the URL or path is usable as the source or destination (a URL
    // parsed, its proxy chosen, and connected or logged on where that is done
    // at once), 0 otherwise.
    // A server still in a wait it asked for (see OriginWaits) is not
    // connected to: 0 with http.retryAfter set.
    std::int32_t openSource(const Str& source);
    // Seconds before the server of `url` may be asked again (a wait it asked
    // for); 0 when it may be now, and for a folder.
    std::int64_t serverWait(const Str& url) const;
    // Closes every connection of both clients.
    void closeAll();
    // From another thread: shuts every socket down, which ends a blocked
    // transfer at once. The sockets stay the update thread's to close.
    void stopTransfer();

    // Downloads baseUrl + remote name (null: `name`) into localFolder + name,
    // resuming a partial file. 1 or 0; 1 with errorFlag set means a partial
    // file was kept for a later resume. Over HTTP the planned fetches after
    // it go ahead on the kept connection (planFetches).
    std::int32_t fetchToFile(const char* name, const char* remoteName);
    // The fetchToFile calls that come next from the opened source, in order
    // (the remote name, the local name): once an answer keeps the HTTP
    // connection, the requests of the next ones go ahead of their turn
    // (HttpClient::sendAhead), up to one whose local file is there already
    // (a partial file, whose request asks for the rest). Which local files
    // are there is taken from one listing of localFolder, so that a planned
    // fetch of a missing file looks for no part to resume. Only how fast the
    // files come depends on it: a fetch out of plan simply costs the
    // connection. openSource forgets the plan.
    struct PlannedFetch {
        std::string remote;
        std::string local;
        bool absent = false; // its local file was not there when the plan was made
    };
    void planFetches(std::vector<PlannedFetch> plan);
    // After a download into a file that ended well: the CRC-32 of the file's
    // bytes, taken as they were written (a resumed file's kept part read once
    // first). Not known after a folder copy, a text-mode FTP transfer or any
    // write out of order; then whoever needs it reads the file.
    bool fetchedCrcKnown = false;
    std::uint32_t fetchedCrc = 0;
    // After such a download, when its bytes were all written in this one
    // (no resumed part): the file's first bytes, up to BodyFile::leadSize.
    bool fetchedLeadKnown = false;
    std::string fetchedLead;
    // Opens `url` as the source and downloads it into `path`.
    std::int32_t fetchUrlToFile(const Str& url, const char* path);
    // Downloads baseUrl + name into memory (no resume). 1 or 0.
    std::int32_t fetchToMemory(const char* name, Str& out);
    std::int32_t fetchUrlToMemory(const Str& url, Str& out);
    // Uploads localFolder + name to baseUrl + remote name (null: `name`). 1 or 0.
    std::int32_t storeFile(const char* name, const char* remoteName);
    // As storeFile, but by FTP the file goes to the remote name + ".Zolk" first
    // and is then renamed over the remote name, so that nobody fetching from
    // the server meanwhile reads half a file. A server that refuses the
    // temporary name or the rename gets the direct store; a lost connection
    // (a stop, for one) ends the upload. 1 or 0.
    std::int32_t storeFileReplacing(const char* name, const char* remoteName);

    // The internet check in mode 0 (none: available), 1 (full) or 2 (the check
    // host's name resolves), within checkTimeout seconds. Runs on a thread of
    // its own with a context of its own, so a check that overruns is left to
    // end by itself and never touches this context again. 1 when available.
    std::int32_t checkInternetWithLimit(std::int32_t mode);

    // The steps the operations above are made of.
    std::int32_t startDownload(const Str& url);
    std::int32_t startUpload(const Str& url);
    void chooseBufferSize();
    // Looks for a resume trailer at the end of a local file: 1 when one is
    // there (then resumeOffset and expectedTotal describe the partial file).
    std::int32_t readResumeTrailer(const char* path);
    std::int32_t receiveToFile(const char* path);
    std::int32_t receiveToMemory(Str& out);
    std::int32_t sendFile(const char* path);

    // The internet check's target when checkUrl is empty.
    static constexpr const char* defaultCheckHost = "www.microsoft.com";

  private:
    // The route to the source opened last (see Route.h).
    Route openedRoute_;
    std::vector<PlannedFetch> plan_;
    std::size_t planNext_ = 0; // the first planned fetch not started yet
    // The planned fetch of `remoteName` into `name` among the next ones, or
    // the plan's size.
    std::size_t plannedFetch(const char* name, const char* remoteName) const;
    // After the start of planned fetch `at` (the plan's size: none): the
    // plan's cursor moves past it, and the requests of the planned fetches
    // after those already sent go ahead.
    void sendPlannedAhead(std::size_t at);
    // baseUrl + `name` as the transfer operations open it: for a server the
    // name percent-encoded; empty for a name holding a separator.
    Str urlOf(const char* name) const;
    // The check itself, on the check's thread and its own context.
    std::int32_t runInternetCheck();
    // A context for the check with this one's settings (copies of every text).
    void copyCheckSettings(NetContext& to) const;
};
