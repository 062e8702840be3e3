#pragma once
#include <cstddef>
#include <string>

#include "core/Str.h"

// The locale's case folding of every 8-bit character, asked of the system once:
// the one way the program folds case. List texts are folded in one pass and
// then searched byte by byte, instead of running the locale comparison at
// every position.
class CaseFold {
  public:
    static const CaseFold& instance();

    unsigned char operator()(char c) const { return map_[static_cast<unsigned char>(c)]; }
    std::string fold(const char* text, std::size_t count) const;
    std::string fold(const std::string& text) const { return fold(text.data(), text.size()); }
    std::string fold(const Str& text) const {
        return fold(text.chars, static_cast<std::size_t>(text.length));
    }
    // True when the two texts of `count` bytes are equal without regard to case.
    bool equal(const char* a, const char* b, std::size_t count) const;

  private:
    CaseFold();
    unsigned char map_[256];
};
