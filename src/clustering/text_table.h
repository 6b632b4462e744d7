// Hashing of short texts, and a fixed table of texts built once and searched without allocating.
// Used for the stop words, the category keywords and the run's token dictionary.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zelvra {

// A fast, well-mixed hash of a text, eight bytes at a time. Not for texts from an adversary that
// could choose collisions; the tables here hold at most a run's tokens.
inline uint64_t text_hash(std::string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 31;
  }
  // The last 0 to 7 bytes, read with fixed-size loads: two overlapping four-byte words, or the
  // first, middle and last bytes; with the length already mixed in, they tell the bytes apart.
  const size_t rest = s.size() - i;
  const char* tail = s.data() + i;
  uint64_t w = 0;
  if (rest >= 4) {
    uint32_t low;
    uint32_t high;
    std::memcpy(&low, tail, 4);
    std::memcpy(&high, tail + rest - 4, 4);
    w = uint64_t{high} << 32 | low;
  } else if (rest > 0) {
    w = uint64_t{static_cast<unsigned char>(tail[0])} |
        uint64_t{static_cast<unsigned char>(tail[rest / 2])} << 8 |
        uint64_t{static_cast<unsigned char>(tail[rest - 1])} << 16;
  }
  h = (h ^ w) * 0x94D049BB133111EBULL;
  return h ^ (h >> 29);
}

// The entries of a fixed list of texts by their text. Entries that stand twice are found at
// their first place.
class TextTable {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  explicit TextTable(std::vector<std::string> texts);

  // The place of `text` in the list, or npos.
  size_t find(std::string_view text) const;

  size_t size() const { return texts_.size(); }

 private:
  std::vector<std::string> texts_;
  // One bit per (size, first byte, last byte) of some entry: most texts that are not in the list
  // are turned away by it without hashing.
  static size_t sketch_bit(std::string_view text) {
    const auto first = static_cast<unsigned char>(text.front());
    const auto last = static_cast<unsigned char>(text.back());
    return (text.size() * 0x9E5u + first * 0x3Bu + last) & (kSketchBits - 1);
  }
  static constexpr size_t kSketchBits = 4096;

  std::vector<uint32_t> slots_;  // place + 1, or 0 for an empty slot
  std::array<uint64_t, kSketchBits / 64> sketch_{};
  size_t min_size_ = 0;
  size_t max_size_ = 0;
};

}  // namespace zelvra
