#pragma once
#include <cstdint>

#include "core/Str.h"

class FileStateCache;

// The archive index: "info.txt" on a server, a server's folder listing, or the
// index the archive method builds for a local folder. It is a text of items;
// an item begins with "<li><a href=" (any case), its href stands in double
// quotes, and it may carry "MD5:" and 32 hexadecimal digits, or a date and a
// size as "(date, ...: size)" descriptors.

// What nextIndexItem found.
struct IndexItem {
    Str href;
    Str name; // the part of the href after its last "\" or "/"
    Str text; // the item text the descriptors and the digest are read from
};

// Finds the next item of `index` from position `from`. With `oldIndex` and
// `cacheFolder` an item whose archive lies in the cache and is unchanged
// against the old index is passed over; `sizeCheck` (when given) is then set
// for an item that cannot be compared (no old index, or result 3) and cleared
// otherwise. The archives' digests come through `states` when given. Returns
// the position after the item, or -1 at the end.
std::int32_t nextIndexItem(const Str& index, std::int32_t from, IndexItem& item,
                           const Str* oldIndex = nullptr, const char* cacheFolder = nullptr,
                           int* sizeCheck = nullptr, FileStateCache* states = nullptr);

// Compares the archive at `localPath` with its index item: by the item's MD5
// digest when it gives one, else by the item against the old index (the whole
// item text, or its date and size descriptors against those of the old line
// naming the archive). 1 unchanged, 2 changed, 3 cannot tell. The archive's
// MD5 comes through `states` when given.
int compareIndexItem(const char* localPath, const Str& name, const Str& itemText,
                     const Str& oldIndex, FileStateCache* states = nullptr);

// The index line for one archive of a local folder: "<li><a href=", the path
// in double quotes, "></li>".
Str localIndexLine(const char* path);
