#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/ByteFields.h"
#include "libs/nzip/ZipHeaderWalk.h"

// An archive's local headers as far as its extraction uses them, as notes the
// file-state cache keeps with the archive's MD5 (FileStateCache::keepNotes):
// a rerun over an archive that did not change takes them instead of walking
// the archive again. A tag, then per header its CRC-32 and size (four bytes
// each, least significant first), its name's length (two) and the name.
class ArchiveHeaderNotes {
  public:
    ArchiveHeaderNotes() { out_.bytes(&tag, 1); }
    void add(const ZipEntryHeader& header);
    std::string take() { return std::move(out_.out()); }

    // The headers `notes` hold, in walk order; false, with none, for notes
    // that are not whole notes of this kind.
    static bool read(std::string_view notes, std::vector<ZipEntryHeader>& headers);

  private:
    static constexpr char tag = 'H';
    ByteWriter out_;
};
