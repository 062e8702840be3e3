#pragma once
#include <cstdint>

// Told how far a body has moved, after every block, on the thread that moves
// it. `total` is 0 when the size is not known beforehand. A receiver keeps the
// call short: it runs between two blocks of a transfer.
class TransferProgress {
  public:
    virtual ~TransferProgress() = default;
    virtual void moved(std::uint64_t done, std::uint64_t total) = 0;
};
