// Requests sent ahead on a kept connection (HTTP/1.1 pipelining) and the
// bookkeeping that matches each answer to its request.
#include "net/HttpClient.h"

bool HttpClient::aheadLive() {
    return !ahead_.empty() && aheadConnection_ == connection.generation() &&
           connection.stream().isOpen();
}

std::int32_t HttpClient::aheadCount() {
    if (!aheadLive()) ahead_.clear();
    return static_cast<std::int32_t>(ahead_.size());
}

std::int32_t HttpClient::sendAhead(const std::vector<Str>& urls) {
    // The latest answer must have kept the connection, and its request must
    // be a plain GET: after a challenge every request carries credentials
    // that one sent ahead would not, and a 401 for each would end the run.
    if (aheadRefused_ || !keepAliveGranted || !keepAliveWanted || transfer.headRequest ||
        !connection.stream().isOpen() || !getHeader("Authorization", true).empty() ||
        !getHeader("Proxy-Authorization", true).empty())
        return 0;
    std::int32_t count = aheadCount();
    std::int32_t bytes = 0;
    for (const Str& queued : ahead_)
        bytes += queued.length;
    Str batch;
    std::vector<Str> texts;
    for (const Str& url : urls) {
        if (count + static_cast<std::int32_t>(texts.size()) >= maxAhead) break;
        Str text = aheadRequestText(url);
        if (text.empty() || bytes + batch.length + text.length > maxAheadBytes) break;
        batch.appendStr(text);
        texts.push_back(std::move(text));
    }
    if (texts.empty()) return 0;
    if (connection.sendAll(batch.chars, batch.length) != batch.length) {
        // Part of a request may have gone: nothing on this connection can be
        // matched to its request any more.
        connection.close();
        ahead_.clear();
        return 0;
    }
    aheadConnection_ = connection.generation();
    for (Str& text : texts)
        ahead_.push_back(std::move(text));
    return static_cast<std::int32_t>(texts.size());
}
