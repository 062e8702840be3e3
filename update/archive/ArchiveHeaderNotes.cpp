#include "update/archive/ArchiveHeaderNotes.h"

#include <cstdint>

void ArchiveHeaderNotes::add(const ZipEntryHeader& header) {
    out_.number(header.crc, 4);
    out_.number(header.uncompressedSize, 4);
    // A local header's name length has two bytes.
    out_.number(header.name.size(), 2);
    out_.bytes(header.name.data(), header.name.size());
}

bool ArchiveHeaderNotes::read(std::string_view notes, std::vector<ZipEntryHeader>& headers) {
    headers.clear();
    if (notes.empty() || notes.front() != tag) return false;
    ByteReader in(notes.substr(1));
    while (!in.atEnd()) {
        std::uint64_t crc = 0, size = 0, nameLength = 0;
        std::string_view name;
        if (!in.number(crc, 4) || !in.number(size, 4) || !in.number(nameLength, 2) ||
            !in.view(name, static_cast<std::size_t>(nameLength))) {
            headers.clear();
            return false;
        }
        ZipEntryHeader& header = headers.emplace_back();
        header.crc = static_cast<std::uint32_t>(crc);
        header.uncompressedSize = static_cast<std::uint32_t>(size);
        header.name.assign(name);
    }
    return true;
}
