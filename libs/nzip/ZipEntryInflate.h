#pragma once
#include <cstdint>

#include "libs/lzma/PendingFile.h"
#include "libs/lzma/StdFile.h"
#include "libs/nzip/ZipHeaderWalk.h"

// The most an entry may unpack to, whatever its header states.
inline constexpr std::uint64_t zipEntrySizeLimit = std::uint64_t{1} << 30;

// Decompresses the stored or deflated entry `header` of `archive` into
// `output`, streaming through fixed buffers and reading no further than the
// entry's compressed size. The output must come to exactly the header's
// uncompressed size (never more than `limit`) and carry its CRC-32. 1 on
// success, 0 otherwise.
int inflateZipEntry(StdFile& archive, const ZipEntryHeader& header, PendingFile& output,
                    std::uint64_t limit);

// Extracts the first entry called `name` from the archive at `archivePath`
// into `targetPath`: 1 on success; on failure 0 and nothing left behind.
int extractZipEntry(const char* archivePath, const char* name, const char* targetPath,
                    std::uint64_t limit);
