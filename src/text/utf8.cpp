/*
 * Checks, repairs, decodes and encodes UTF-8. valid_sequence is the one rule all the readers
 * share: it returns the length of a well-formed sequence or reports how many bytes form the
 * invalid part. is_valid_utf8 walks it after an eight-byte ASCII shortcut; repair_utf8 and
 * next_code_point turn each invalid part into one U+FFFD.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace zelvra {
namespace {

// Length of the valid sequence starting at s[i], or 0 with `consumed` set to the length of the
// maximal invalid subpart to replace.
size_t valid_sequence(std::string_view s, size_t i, size_t& consumed) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0, C1 and F5 to FF can never start a sequence, and neither can a continuation byte; each of
  // these is one bad byte.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    // The narrowed second-byte range rules out overlong forms after E0 and F0, surrogates after
    // ED, and values above U+10FFFF after F4.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    consumed = 1;
    return 0;
  }
  size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) break;
    const unsigned char t = b(i + k);
    const unsigned char min = (k == 1) ? lo : 0x80;
    const unsigned char max = (k == 1) ? hi : 0xBF;
    if (t < min || t > max) break;
  }
  if (k == need + 1) return need + 1;
  // Example: E2 82 followed by 'A' stops at k = 2, so both bytes become one U+FFFD and 'A' is read
  // next.
  consumed = k;  // the lead byte and the continuation bytes that were still acceptable
  return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    // Runs of ASCII are the common case in feeds and pages: check eight bytes at a time.
    while (i + 8 <= s.size()) {
      uint64_t block;
      std::memcpy(&block, s.data() + i, 8);
      // The mask tests the top bit of every byte, so byte order does not matter.
      if (block & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= s.size()) break;
    size_t consumed = 0;
    const size_t n = valid_sequence(s, i, consumed);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string repair_utf8(std::string_view s) {
  // Valid input is copied without the decoding loop.
  if (is_valid_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  size_t i = 0;
  while (i < s.size()) {
    size_t consumed = 0;
    const size_t n = valid_sequence(s, i, consumed);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      i += consumed;
    }
  }
  return out;
}

char32_t next_code_point(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  size_t consumed = 0;
  const size_t n = valid_sequence(s, i, consumed);
  if (n == 0) {
    i += consumed;
    return 0xFFFD;
  }
  char32_t cp = 0;
  switch (n) {
    case 1: cp = b(i); break;
    case 2: cp = ((b(i) & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu); break;
    case 3: cp = ((b(i) & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu); break;
    default:
      cp = ((b(i) & 0x07u) << 18) | ((b(i + 1) & 0x3Fu) << 12) | ((b(i + 2) & 0x3Fu) << 6) |
           (b(i + 3) & 0x3Fu);
  }
  i += n;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  // Surrogates and values above U+10FFFF become U+FFFD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string_view utf8_prefix(std::string_view s, size_t max_chars) {
  if (s.size() <= max_chars) return s;  // never more characters than bytes
  size_t i = 0;
  // Each call steps over one sequence or one invalid part, so both count as one character.
  for (size_t n = 0; n < max_chars && i < s.size(); ++n) next_code_point(s, i);
  return s.substr(0, i);
}

}  // namespace zelvra
