#include "libs/lzma/LzmaFileDecoder.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "LzmaDec.h"
#include "libs/lzma/PendingFile.h"
#include "libs/lzma/StdFile.h"

namespace {

constexpr std::size_t headerSize = LZMA_PROPS_SIZE + 8;
constexpr std::size_t inputBufferSize = 64 * 1024;
constexpr std::uint64_t unknownSize = ~std::uint64_t{0};
// The decoder never uses a dictionary smaller than this.
constexpr std::uint64_t smallestWindow = 4096;

void* allocate(void*, size_t size) {
    return std::malloc(size);
}
void release(void*, void* address) {
    std::free(address);
}
ISzAlloc heap = {allocate, release};

struct FreeBytes {
    void operator()(Byte* bytes) const { std::free(bytes); }
};

struct Header {
    Byte properties[LZMA_PROPS_SIZE]; // the properties byte and the dictionary size
    std::uint64_t unpackedSize;       // unknownSize when the stream carries an end marker
};

bool readHeader(StdFile& input, Header& header) {
    Byte bytes[headerSize];
    if (input.read(bytes, headerSize) != static_cast<long long>(headerSize)) return false;
    for (std::size_t i = 0; i < LZMA_PROPS_SIZE; ++i)
        header.properties[i] = bytes[i];
    header.unpackedSize = 0;
    for (std::size_t i = headerSize; i > LZMA_PROPS_SIZE; --i)
        header.unpackedSize = (header.unpackedSize << 8) | bytes[i - 1];
    return true;
}

// The decoder state with its probability tables and its window; frees both.
class Decoder {
  public:
    Decoder() { LzmaDec_Construct(&state_); }
    ~Decoder() {
        LzmaDec_FreeProbs(&state_, &heap);
        std::free(state_.dic);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Sets the decoder up for a stream that yields at most `outputLimit` bytes.
    bool init(const Byte* properties, std::uint64_t outputLimit) {
        if (LzmaDec_AllocateProbs(&state_, properties, LZMA_PROPS_SIZE, &heap) != SZ_OK)
            return false;
        // The window is the dictionary, but never larger than the whole output
        // can be, so a header's huge dictionary costs no more than the data. A
        // window cut that way is never wrapped around while data is decoded.
        std::uint64_t window = state_.prop.dicSize;
        std::uint64_t needed = outputLimit < smallestWindow ? smallestWindow : outputLimit;
        if (window > needed) window = needed;
        if (window > static_cast<SizeT>(-1)) return false;
        state_.dic = static_cast<Byte*>(std::malloc(static_cast<std::size_t>(window)));
        if (!state_.dic) return false;
        state_.dicBufSize = static_cast<SizeT>(window);
        LzmaDec_Init(&state_);
        return true;
    }
    CLzmaDec& state() { return state_; }

  private:
    CLzmaDec state_;
};

int decodeStream(StdFile& input, const Header& header, std::uint64_t limit, PendingFile& output) {
    const bool sizeKnown = header.unpackedSize != unknownSize;
    if (sizeKnown && header.unpackedSize > limit) return 0;
    const std::uint64_t outputLimit = sizeKnown ? header.unpackedSize : limit;

    Decoder decoder;
    if (!decoder.init(header.properties, outputLimit)) return 0;
    std::unique_ptr<Byte, FreeBytes> buffer(static_cast<Byte*>(std::malloc(inputBufferSize)));
    if (!buffer) return 0;

    CLzmaDec& state = decoder.state();
    std::uint64_t written = 0;
    std::size_t inPos = 0;
    std::size_t inSize = 0;
    for (;;) {
        if (sizeKnown && written == outputLimit) return 1;
        if (inPos == inSize) {
            long long got = input.read(buffer.get(), inputBufferSize);
            if (got < 0) return 0;
            inPos = 0;
            inSize = static_cast<std::size_t>(got);
        }
        if (state.dicPos == state.dicBufSize) state.dicPos = 0;
        const SizeT start = state.dicPos;
        const std::uint64_t allowed = outputLimit - written;
        std::uint64_t room = state.dicBufSize - start;
        if (room > allowed) room = allowed;
        // With no room left a stream of unknown size must end right here.
        ELzmaFinishMode finish = allowed == 0 ? LZMA_FINISH_END : LZMA_FINISH_ANY;

        SizeT consumed = inSize - inPos;
        ELzmaStatus status;
        SRes result = LzmaDec_DecodeToDic(&state, start + static_cast<SizeT>(room),
                                          buffer.get() + inPos, &consumed, finish, &status);
        inPos += consumed;
        const SizeT produced = state.dicPos - start;
        if (result != SZ_OK) return 0;
        if (produced && !output.write(state.dic + start, produced)) return 0;
        written += produced;

        if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
            if (sizeKnown) return written == outputLimit;
            // Nothing may follow the end marker; bytes after it mean the marker
            // was decoded from damaged data.
            Byte extra;
            return inPos == inSize && input.read(&extra, 1) == 0;
        }
        // The input is used up and the stream has not ended: it was cut short.
        if (consumed == 0 && produced == 0) return 0;
    }
}

} // namespace

int unpackLzmaFile(const char* packedPath, const char* targetPath, std::uint64_t limit) {
    StdFile input;
    if (!input.open(packedPath, "rb")) return 0;
    Header header;
    if (!readHeader(input, header)) return 0;
    PendingFile output(targetPath);
    if (!output.isOpen()) return 0;
    if (!decodeStream(input, header, limit, output)) return 0;
    return output.commit() ? 1 : 0;
}
