#pragma once
// A peer played from a script: the bytes a server or proxy would send, handed
// to the client in pieces of a chosen size, in place of a socket.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "net/ByteStream.h"

namespace fuzz {

class ScriptedStream final : public ByteStream {
  public:
    // `piece`: the most one receive hands over (a peer's bytes arrive in
    // pieces). `silentAtEnd`: once the script is played, receives time out
    // instead of seeing the peer close.
    ScriptedStream(std::string_view script, std::size_t piece, bool silentAtEnd)
        : rest_(script), piece_(piece), silentAtEnd_(silentAtEnd) {}

    bool isOpen() const override { return open_; }
    // A peer with nothing left to say refuses the connection, so that a client
    // that reconnects after every failure comes to an end.
    bool connect(const Str&, std::int32_t, int) override {
        open_ = !rest_.empty();
        return open_;
    }
    bool close() override {
        bool was = open_;
        open_ = false;
        return was;
    }
    // Every line the client sends is one command or request line: a CR or LF
    // inside it would let a name or password smuggle in a command of its own.
    bool sendAll(const void* data, std::size_t count) override {
        if (!open_) return false;
        if (checkLines_) checkLine(static_cast<const char*>(data), count);
        return true;
    }
    long receive(void* buffer, std::size_t size, int, bool peek) override {
        if (!open_) return platform::socketError;
        if (rest_.empty()) return silentAtEnd_ ? platform::socketTimedOut : 0;
        std::size_t n = std::min({size, rest_.size(), piece_});
        std::memcpy(buffer, rest_.data(), n);
        if (!peek) rest_.remove_prefix(n);
        return static_cast<long>(n);
    }

    bool played() const { return rest_.empty(); }
    // Sent data is checked as CR LF ended lines (FTP commands).
    void checkSentLines() { checkLines_ = true; }

  private:
    static void checkLine(const char* bytes, std::size_t count) {
        if (count < 2 || bytes[count - 2] != '\r' || bytes[count - 1] != '\n') std::abort();
        for (std::size_t i = 0; i + 2 < count; ++i)
            if (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\0') std::abort();
    }

    std::string_view rest_;
    std::size_t piece_;
    bool silentAtEnd_;
    bool open_ = false;
    bool checkLines_ = false;
};

// The piece sizes a setting byte chooses from: single bytes up to everything.
inline std::size_t pieceSize(unsigned choice) {
    static const std::size_t sizes[] = {1, 2, 3, 7, 64, 512, 4096, 1u << 20};
    return sizes[choice % 8];
}

} // namespace fuzz
