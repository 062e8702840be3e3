#include "update/archive/ArchiveHeaderNotes.h"

#include <cstdint>

namespace {

void putNumber(std::string& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

bool getNumber(std::string_view& in, std::uint32_t& value, int width) {
    if (in.size() < static_cast<std::size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(in[static_cast<std::size_t>(i)])}
                 << (8 * i);
    in.remove_prefix(static_cast<std::size_t>(width));
    return true;
}

} // namespace

void ArchiveHeaderNotes::add(const ZipEntryHeader& header) {
    putNumber(text_, header.crc, 4);
    putNumber(text_, header.uncompressedSize, 4);
    // A local header's name length has two bytes.
    putNumber(text_, static_cast<std::uint32_t>(header.name.size()), 2);
    text_ += header.name;
}

bool ArchiveHeaderNotes::read(std::string_view notes, std::vector<ZipEntryHeader>& headers) {
    headers.clear();
    if (notes.empty() || notes.front() != tag) return false;
    notes.remove_prefix(1);
    while (!notes.empty()) {
        ZipEntryHeader& header = headers.emplace_back();
        std::uint32_t nameLength = 0;
        if (!getNumber(notes, header.crc, 4) || !getNumber(notes, header.uncompressedSize, 4) ||
            !getNumber(notes, nameLength, 2) || notes.size() < nameLength) {
            headers.clear();
            return false;
        }
        header.name.assign(notes.data(), nameLength);
        notes.remove_prefix(nameLength);
    }
    return true;
}
