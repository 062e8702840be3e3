// Arbitrary bytes as the file-state cache "Zolk.cache", which a user could
// plant or a crash could tear: once as they are, and once with the trailing
// CRC-32 they would need, so that the records themselves are reached, with
// each record's notes read as an archive's headers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/FileStateRecord.h"
#include "update/archive/ArchiveHeaderNotes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string folder;
    std::vector<FileStateRecord> records;
    decodeFileStates(bytes, folder, records);

    std::uint32_t crc = crc32Of(bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>(crc >> (8 * i)));
    if (!decodeFileStates(bytes, folder, records)) return 0;
    // What was read is what the program would write back: the same bytes for
    // a file of the current version, the same records for an older one.
    const std::string written = encodeFileStates(folder, records);
    const bool current = bytes.size() >= 12 && std::memcmp(bytes.data() + 8, "\2\0\0\0", 4) == 0;
    if (current && written != bytes) std::abort();
    std::string again;
    std::vector<FileStateRecord> reread;
    if (!decodeFileStates(written, again, reread) || encodeFileStates(again, reread) != written)
        std::abort();

    std::vector<ZipEntryHeader> headers;
    for (const FileStateRecord& r : records) {
        if (!ArchiveHeaderNotes::read(r.notes, headers)) continue;
        ArchiveHeaderNotes notes;
        for (const ZipEntryHeader& h : headers)
            notes.add(h);
        if (notes.take() != r.notes) std::abort();
    }
    return 0;
}
