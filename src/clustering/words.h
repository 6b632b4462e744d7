// Word splitting and character classes for clustering, with fast paths for ASCII and two-byte
// characters (Latin letters with accents): only longer characters are decoded and looked up in the
// Unicode tables.
// Every answer equals that of the Unicode helpers in text/unicode.h.
#pragma once

#include <cstddef>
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
      ++i;
      while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ' &&
             static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
      }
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
