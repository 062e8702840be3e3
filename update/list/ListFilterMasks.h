#pragma once
#include <string>
#include <vector>

#include "core/Str.h"
#include "core/Text.h"

// The masks of an "IgnoreList" or "IncludeList" setting: "|"-separated items. In
// an ignore list an item starting with "-" is a deleting mask. An item (after
// that "-") starting with a double or single quote is the text up to the
// matching quote; without it the item is skipped. Items are trimmed; empty
// items are left out.
class MaskList {
  public:
    MaskList(const Str& list, bool withDeletingMasks);

    // True when an item matches `name` without regard to case; `deleting` tells
    // whether the first matching item was a deleting mask.
    bool matches(const Str& name, bool* deleting = nullptr) const;
    bool empty() const { return masks_.empty(); }

  private:
    struct Mask {
        std::string folded;
        bool deleting;
    };
    std::vector<Mask> masks_;
};
