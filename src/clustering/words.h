// Word splitting and character classes for clustering, with fast paths for ASCII and two-byte
// characters (Latin letters with accents): only longer characters are decoded and looked up in the
// Unicode tables.
// Every answer equals that of the Unicode helpers in text/unicode.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {

inline bool is_ascii_byte(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The ASCII members of the Unicode classes: White_Space, Alphabetic or Numeric, Uppercase.
inline bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
inline bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }

// Where the run of ASCII bytes that are not white space (0x21 to 0x7F) starting at `i` ends,
// looked for eight bytes at a time.
inline size_t end_of_plain_run(std::string_view text, size_t i) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    while (i + 8 <= text.size()) {
      uint64_t w;
      std::memcpy(&w, text.data() + i, 8);
      // The high bit of each byte at 0x80 or above, or below 0x21; a borrow can mark a byte
      // wrongly only above one marked rightly, so the lowest mark is exact.
      const uint64_t stop = (w | ((w - 0x21 * kOnes) & ~w)) & kHigh;
      if (stop != 0) return i + static_cast<size_t>(std::countr_zero(stop)) / 8;
      i += 8;
    }
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ' &&
         static_cast<unsigned char>(text[i]) < 0x80) {
    ++i;
  }
  return i;
}

// Calls `visit` with every word of `text` (the non-empty pieces between runs of Unicode white
// space, as split_white_space gives them), in order, without building a list. `visit` returns
// false to stop.
template <class Visit>
void for_each_word(std::string_view text, Visit&& visit) {
  constexpr size_t kNone = std::string_view::npos;
  size_t start = kNone;
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = i;
    bool space;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c > ' ' && c < 0x80) {  // ASCII and not white space: the run of such bytes is skipped
      if (start == kNone) start = at;
      i = end_of_plain_run(text, i + 1);
      continue;
    }
    if (c < 0x80) {
      space = is_ascii_space(text[i]);
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // A two-byte character: white space only when it is U+0085 or U+00A0.
      const auto next = static_cast<unsigned char>(text[i + 1]);
      space = c == 0xC2 && (next == 0x85 || next == 0xA0);
      i += 2;
    } else {
      space = is_white_space(next_code_point(text, i));
    }
    if (!space) {
      if (start == kNone) start = at;
    } else if (start != kNone) {
      if (!visit(text.substr(start, at - start))) return;
      start = kNone;
    }
  }
  if (start != kNone) visit(text.substr(start));
}

}  // namespace zelvra
