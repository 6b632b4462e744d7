/*
 * Implements the clustering's character classes and word splitting on top of ICU. U8_NEXT decodes
 * UTF-8, binary properties and general categories classify code points, and UnicodeString
 * lower-cases. split_white_space() and to_lower() both take an ASCII path without ICU: the
 * splitter falls back to ICU one character at a time, while to_lower() sends the whole string to
 * ICU.
 */
#include "clustering/unicode_chars.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace zelvra::clustering {

char32_t next_code_point(std::string_view s, size_t& pos) {
  auto i = static_cast<int32_t>(pos);
  UChar32 c;
  // U8_NEXT moves i past the sequence, or past the ill-formed bytes, and sets c negative when they
  // do not decode.
  U8_NEXT(s.data(), i, static_cast<int32_t>(s.size()), c);
  pos = static_cast<size_t>(i);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool is_white_space(char32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)); }

bool is_alphabetic(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC);
}

bool is_alphanumeric(char32_t cp) {
  if (is_alphabetic(cp)) return true;
  const auto type = u_charType(static_cast<UChar32>(cp));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_uppercase(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_UPPERCASE);
}

std::vector<std::string_view> split_white_space(std::string_view s) {
  std::vector<std::string_view> words;
  size_t start = std::string_view::npos;
  size_t pos = 0;
  // start holds where the current word began, or npos between words.
  while (pos < s.size()) {
    const size_t at = pos;
    const auto byte = static_cast<unsigned char>(s[pos]);
    // ASCII white space is tab to carriage return and the space; other ASCII bytes are no space.
    const bool space = byte < 0x80 ? (byte == ' ' || (byte >= '\t' && byte <= '\r'))
                                   : is_white_space(next_code_point(s, pos));
    // A non-ASCII character was already stepped over by next_code_point(), which moved pos past
    // its bytes.
    if (byte < 0x80) ++pos;
    if (space) {
      // The word ends where the white space begins, so "a b" gives "a" (0, 1) and then "b".
      if (start != std::string_view::npos) words.push_back(s.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  // Keeps a last word that no white space follows.
  if (start != std::string_view::npos) words.push_back(s.substr(start));
  return words;
}

std::string to_lower(std::string_view s) {
  // Only a string made entirely of ASCII bytes takes the byte-wise path, so "ABC" becomes "abc"; a
  // single byte of 0x80 or above sends the whole string through ICU.
  if (std::all_of(s.begin(), s.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(s);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

}  // namespace zelvra::clustering
