// Arbitrary bytes as what an FTP server (or an FTP proxy) answers on the
// control connection, read by the client's own download and upload sequences:
// the logon and its script, SIZE, MDTM, TYPE, REST and the PASV reply.
//
// Input: one setting byte (FTP proxy, how the script's end looks, the size of
// the pieces the bytes arrive in), then the server's bytes.
//
// Checked here: every command sent is one line; a kept reply is shorter than a
// reply line may be; a reply that fails leaves the connection closed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/ScriptedStream.h"
#include "net/FtpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t setting = data[0];
    std::string_view server(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::ScriptedStream stream(server, fuzz::pieceSize(setting >> 2), (setting & 2) != 0);
    stream.checkSentLines();

    ConnectionSettings settings;
    FtpClient ftp(settings);
    ftp.connection.useBottom(&stream);
    if (setting & 1) {
        ftp.settings.proxyType = ProxyType::FtpProxy;
        ftp.settings.proxyHost = fromText("127.0.0.1", true);
        ftp.settings.proxyPort = 2121;
    }
    const Str download = fromText("ftp://user:pass@127.0.0.1/bases/drweb32.lst", true);
    const Str upload = fromText("ftp://user:pass@127.0.0.1/copy/drwtoday.vdb", true);
    // Each attempt logs on anew; the peer refuses once its script is played.
    for (int attempt = 0; attempt < 16 && !stream.played(); ++attempt) {
        if (attempt % 4 == 3)
            ftp.ftpStartStore(upload);
        else
            ftp.ftpStartRetrieve(download);
        if (ftp.lastReply.length >= FtpClient::maxLine) std::abort();
        std::int32_t r = ftp.readReply(FtpClient::replyWait);
        if (r < -4 || r > 5) std::abort();
        if (r <= 0 && stream.isOpen()) std::abort();
    }
    ftp.connection.useBottom(nullptr);
    return 0;
}
