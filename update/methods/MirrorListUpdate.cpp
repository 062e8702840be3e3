#include "update/methods/MirrorListUpdate.h"

#include <cstring>
#include <string>

#include "core/Lines.h"
#include "core/Paths.h"
#include "settings/Settings.h"
#include "update/cycle/Cycle.h"
#include "update/cycle/FollowedAddress.h"
#include "update/log/Log.h"
#include "update/methods/ListInstall.h"

namespace {

// The next entry of the mirror list at `text`: for "update.drl" the text after
// the first "url=" of the next non-empty line (a line without it ends the list).
// Null at the end.
const char* nextMirror(const char* text, bool drweb, Str& entry) {
    Str line;
    text = nextLine(text, line, true);
    if (!text) return nullptr;
    if (!drweb) {
        entry = std::move(line);
        return text;
    }
    std::int32_t at = line.find("url=");
    if (at < 0) return nullptr;
    entry = line.substring(at + 4, -1, true);
    return text;
}

bool usableEntry(const Str& entry) {
    return !entry.empty() && static_cast<unsigned char>(entry.chars[0]) > 0x20;
}

} // namespace

bool mirrorListUpdate(Cycle& cycle, Settings& s, bool (*runSource)(Cycle&, Settings&, bool)) {
    if (s.UpdateMethod != 0 && s.UpdateMethod != 1) return true;
    bool drweb = s.UpdateMethod == 0;
    const char* fileName = drweb ? "update.drl" : "Zolk.drl";
    Str path;
    if (drweb) {
        path = joinPath(s.Destination, fileName);
    } else {
        char folder[pathBufferSize];
        programDirectory(folder, pathBufferSize, true);
        path = joinPath(folder, fileName);
    }
    Str mirrors;
    if (!mirrors.readFile(path.chars)) {
        cycle.log().event(LogKind::notFound, fileName, 0, nullptr);
        return false;
    }

    // "update.drl" lies in the anti-virus folder, where a fetched list may
    // replace it: its entries are outside input.
    const bool belowHttps = isHttpsAddress(s.Source);
    bool result = false;
    Str entry;
    const char* next = nextMirror(mirrors.chars, drweb, entry);
    bool have = next != nullptr;
    while (have && !cycle.stopRequested) {
        Str current = std::move(entry);
        next = nextMirror(next, drweb, entry); // look ahead: is another source left?
        bool moreSources = next != nullptr;
        have = moreSources;
        if (!usableEntry(current)) continue;
        if (drweb) {
            addSeparator(current);
            current.appendText("windows/");
            if (!mayFollowAddress(cycle.log(), current.chars, belowHttps)) continue;
        }
        std::size_t n = static_cast<std::size_t>(current.length);
        if (n > static_cast<std::size_t>(pathBufferSize - 1)) n = pathBufferSize - 1;
        std::memcpy(s.Source, current.chars, n);
        s.Source[n] = 0;
        result = runSource(cycle, s, moreSources);
        if (result) break;
    }
    return result;
}
