#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Keys (views into texts the owner keeps) to numbers, in one flat table: the
// list merges look up every line of a list, and a node per key, as a standard
// map keeps them, costs more than the lookups themselves. Open addressing with
// linear probing; each slot keeps its key's hash, so growing hashes no key
// again. `Hash` and `Equal` decide what counts as the same key; keys that are
// equal must hash alike.
template <class Hash, class Equal> class KeyIndex {
  public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        slots_.clear();
        count_ = 0;
        used_ = 0;
        shift_ = 64;
    }
    // Room for `keys` keys without growing.
    void reserve(std::size_t keys) {
        if (keys * 4 > slots_.size() * 3) rebuild(keys);
    }

    // The number kept for `key`, or null.
    std::size_t* find(std::string_view key) {
        Slot* slot = slotOf(key, Hash()(key));
        return slot ? &slot->value : nullptr;
    }
    // Keeps `value` for `key`; false (and nothing changed) when the key is there.
    bool insert(std::string_view key, std::size_t value) {
        std::size_t* kept = nullptr;
        return insertOrFind(key, value, kept);
    }
    // As insert; `kept` then points at the number kept for the key, whether
    // new or there before.
    bool insertOrFind(std::string_view key, std::size_t value, std::size_t*& kept) {
        const std::uint64_t hash = Hash()(key);
        if (Slot* there = slotOf(key, hash)) {
            kept = &there->value;
            return false;
        }
        // Room for twice the keys: removed and added keys in turn, near the
        // limit, would otherwise rebuild the table at every other insert.
        if ((used_ + 1) * 4 > slots_.size() * 3) rebuild(2 * (count_ + 1));
        Slot& slot = slots_[freeSlotFor(hash)];
        if (slot.state == vacant) ++used_;
        slot = {hash, key, value, full};
        ++count_;
        kept = &slot.value;
        return true;
    }
    // Forgets `key`, handing its number to `value`; false when it was not there.
    bool erase(std::string_view key, std::size_t* value = nullptr) {
        Slot* slot = slotOf(key, Hash()(key));
        if (!slot) return false;
        if (value) *value = slot->value;
        // Marked, not emptied: later keys may have probed past it.
        slot->state = removed;
        --count_;
        return true;
    }

    // `visit(key)` for every key kept, in no particular order.
    template <class Visit> void forEachKey(Visit visit) const {
        for (const Slot& slot : slots_)
            if (slot.state == full) visit(slot.key);
    }

  private:
    enum State : unsigned char { vacant, full, removed };
    struct Slot {
        std::uint64_t hash = 0;
        std::string_view key;
        std::size_t value = 0;
        State state = vacant;
    };

    // Where a hash's probe starts: its product's top bits, which every bit
    // of the hash reaches.
    std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::size_t next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }

    Slot* slotOf(std::string_view key, std::uint64_t hash) {
        if (slots_.empty()) return nullptr;
        for (std::size_t at = home(hash);; at = next(at)) {
            Slot& slot = slots_[at];
            if (slot.state == vacant) return nullptr;
            if (slot.state == full && slot.hash == hash && Equal()(slot.key, key)) return &slot;
        }
    }
    // The first slot on the probe of `hash` that holds no key.
    std::size_t freeSlotFor(std::uint64_t hash) const {
        std::size_t at = home(hash);
        while (slots_[at].state == full)
            at = next(at);
        return at;
    }
    // A table of a power of two slots for `keys` keys under three quarters
    // full, holding the kept keys and no removed ones.
    void rebuild(std::size_t keys) {
        std::size_t size = 16;
        unsigned bits = 4;
        while (size * 3 < keys * 4) {
            size *= 2;
            ++bits;
        }
        std::vector<Slot> old(size);
        old.swap(slots_);
        shift_ = 64 - bits;
        used_ = count_;
        for (const Slot& slot : old)
            if (slot.state == full) slots_[freeSlotFor(slot.hash)] = slot;
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0; // keys kept
    std::size_t used_ = 0;  // slots full or removed
    unsigned shift_ = 64;   // 64 less the log2 of the slots
};
