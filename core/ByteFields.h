#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Little-endian fields of the program's own binary files, written one after
// the other, and read back with every length held to what is left: the files
// lie where a user could plant or a crash could tear them.
class ByteWriter {
  public:
    void bytes(const void* data, std::size_t count) {
        out_.append(static_cast<const char*>(data), count);
    }
    void number(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            out_.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
    // Four bytes of length, then the bytes.
    void blob(std::string_view text) {
        number(text.size(), 4);
        bytes(text.data(), text.size());
    }
    std::string& out() { return out_; }

  private:
    std::string out_;
};

class ByteReader {
  public:
    explicit ByteReader(std::string_view in) : in_(in) {}
    bool bytes(void* data, std::size_t count) {
        if (count > left()) return false;
        std::memcpy(data, in_.data() + at_, count);
        at_ += count;
        return true;
    }
    bool number(std::uint64_t& value, int width) {
        if (static_cast<std::size_t>(width) > left()) return false;
        if (width == 8 && std::endian::native == std::endian::little) {
            // A file may hold thousands of such numbers.
            std::memcpy(&value, in_.data() + at_, 8);
        } else {
            value = 0;
            for (int i = 0; i < width; ++i)
                value |= std::uint64_t{static_cast<unsigned char>(in_[at_ + i])} << (8 * i);
        }
        at_ += static_cast<std::size_t>(width);
        return true;
    }
    // The next `count` bytes, borrowed from the input.
    bool view(std::string_view& out, std::size_t count) {
        if (count > left()) return false;
        out = in_.substr(at_, count);
        at_ += count;
        return true;
    }
    // A blob as ByteWriter writes it, of `limit` bytes at most.
    bool blob(std::string_view& out, std::size_t limit) {
        std::uint64_t length = 0;
        return number(length, 4) && length <= limit && view(out, static_cast<std::size_t>(length));
    }
    std::size_t left() const { return in_.size() - at_; }
    bool atEnd() const { return at_ == in_.size(); }

  private:
    std::string_view in_;
    std::size_t at_ = 0;
};
