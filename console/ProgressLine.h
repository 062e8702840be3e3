#pragma once
#include <cstdint>
#include <string>

// The console's one-line view of a transfer: the file name, the percentage
// when the size is known, the bytes moved (of the size) and the rate, e.g.
//   "drweb32.vdb  45%  1.2 MB / 2.6 MB  350.0 KB/s"
// `total` 0: the size is not known. `rate` in bytes a second, below 0 while
// not yet known. The text carries no control characters.
std::string formatProgressLine(const std::string& name, std::uint64_t done, std::uint64_t total,
                               double rate);

// A byte count for people: "512 B", "1.5 KB", "2.6 MB", "1.0 GB" (1024 steps).
std::string formatBytes(std::uint64_t bytes);
