// Uploads: by FTP (STOR, then MDTM with the file's time where the server
// allows it) or as a file copy. HTTP has no uploads.
#include <cstring>

#include "core/Paths.h"
#include "net/NetContext.h"
#include "platform/Files.h"

std::int32_t NetContext::startUpload(const Str& url) {
    switch (transport) {
    case TransportKind::Ftp:
        return ftp.ftpStartStore(url);
    case TransportKind::LocalFile:
        localPath = fromStr(url, true);
        return 1;
    case TransportKind::Http:
        return 0;
    }
    return 0;
}

std::int32_t NetContext::sendFile(const char* path) {
    switch (transport) {
    case TransportKind::Http:
        return 0;
    case TransportKind::LocalFile: {
        Str to = fromStr(localPath, true);
        return platform::copyFile(path, to.text()) ? 1 : 0;
    }
    case TransportKind::Ftp:
        break;
    }
    ftp.pump.bufferSize = 2048;
    platform::File file;
    std::uint64_t size = 0;
    if (!file.openRead(path, platform::Share::none) || !file.size(size)) {
        // The server waits for data and will answer the aborted STOR later:
        // a new control connection keeps that reply from the next command.
        closeAll();
        return 0;
    }
    // Only the server's "transfer complete" reply makes the upload a success.
    bool sent = ftp.ftpSend(file, static_cast<std::int64_t>(size)) == 2 && !ftp.errorFlag;
    platform::FileTime time = 0;
    if (sent && ftp.setTimeAllowed && file.lastWriteTime(time))
        ftp.ftpSetTime(ftp.remotePath, time, ftp.setTimeAllowed); // a refusal is not asked again
    return sent ? 1 : 0;
}

std::int32_t NetContext::storeFile(const char* name, const char* remoteName) {
    Str url = urlOf(remoteName ? remoteName : name);
    if (url.empty() || !startUpload(url)) return 0;
    Str path = fromStr(localFolder, true);
    path.appendText(name);
    return sendFile(path.text());
}

std::int32_t NetContext::storeFileReplacing(const char* name, const char* remoteName) {
    const char* target = remoteName ? remoteName : name;
    if (transport != TransportKind::Ftp) return storeFile(name, target);
    Str temp = fromText(target, true);
    temp.appendText(tempSuffix);
    if (storeFile(name, temp.chars)) {
        Str tempPath = fromStr(ftp.remotePath, true);
        Str targetPath = tempPath.substring(
            0, tempPath.length - static_cast<std::int32_t>(std::strlen(tempSuffix)), true);
        if (ftp.ftpRename(tempPath, targetPath) == 0) return 1;
        if (!ftp.connection.stream().isOpen()) return 0;
        ftp.ftpDelete(tempPath);
    }
    // Only a server's refusal falls back; a closed connection stays closed.
    if (!ftp.connection.stream().isOpen()) return 0;
    return storeFile(name, target);
}
