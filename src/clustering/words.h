// Word splitting and character classes for clustering, with fast paths: the splitter steps over
// every byte that cannot start white space, and the classes answer ASCII without the Unicode tables.
// Every answer equals that of the Unicode helpers in text/unicode.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Where the first byte at or after `i` that may start white space stands, or text.size(): bytes
// up to 0x20, and the lead bytes C2, E1, E2 and E3 that every non-ASCII white space character
// (U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) starts with.
// No other byte can begin white space, and none of these is ever the inside of another
// character, so the bytes skipped belong to words whatever they are. Looked for sixteen bytes at
// a time where the processor has SSE2.
inline size_t next_space_candidate(std::string_view text, size_t i) {
  auto candidate = [](unsigned char c) { return c <= ' ' || c == 0xC2 || (c >= 0xE1 && c <= 0xE3); };
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2));
  const __m128i e1 = _mm_set1_epi8(static_cast<char>(0xE1));
  const __m128i two = _mm_set1_epi8(2);
  while (i + 16 <= text.size()) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(x, space), x);  // x <= 0x20
    const __m128i from_e1 = _mm_sub_epi8(x, e1);                     // E1..E3 become 0..2
    const __m128i lead = _mm_or_si128(_mm_cmpeq_epi8(x, c2),
                                      _mm_cmpeq_epi8(_mm_min_epu8(from_e1, two), from_e1));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, lead)));
    if (mask != 0) return i + static_cast<size_t>(std::countr_zero(mask));
    i += 16;
  }
#endif
  while (i < text.size() && !candidate(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// How many bytes of white space start at text[i], which next_space_candidate() found; 0 when the
// character there is not white space.
inline size_t space_at(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return is_ascii_space(text[i]) ? 1 : 0;
  if (c == 0xC2) {
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    return next == 0x85 || next == 0xA0 ? 2 : 0;
  }
  size_t pos = i;
  return is_white_space(next_code_point(text, pos)) ? pos - i : 0;
}

// Calls `visit` with every word of `text` (the non-empty pieces between runs of Unicode white
// space, as split_white_space gives them), in order, without building a list. `visit` returns
// false to stop.
template <class Visit>
void for_each_word(std::string_view text, Visit&& visit) {
  constexpr size_t kNone = std::string_view::npos;
  size_t start = kNone;
  size_t i = 0;
  while (true) {
    const size_t at = next_space_candidate(text, i);
    if (at > i && start == kNone) start = i;
    if (at == text.size()) break;
    const size_t space = space_at(text, at);
    if (space == 0) {
      if (start == kNone) start = at;
      i = at + 1;
      continue;
    }
    if (start != kNone) {
      if (!visit(text.substr(start, at - start))) return;
      start = kNone;
    }
    i = at + space;
  }
  if (start != kNone) visit(text.substr(start));
}

}  // namespace zelvra
