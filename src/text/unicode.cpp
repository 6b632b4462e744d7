/*
 * Wraps ICU for Unicode character classes and root-locale case mapping, and builds trimming and
 * word splitting on next_code_point and is_white_space. map_case serves to_lower and to_upper:
 * pure ASCII is mapped in place, anything else is repaired to valid UTF-8 and passed to the
 * calling thread's own UCaseMap.
 */
#include "text/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include <memory>

#include "text/utf8.h"

namespace zelvra {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// One case mapper per thread: a UCaseMap must not be shared between threads.
UCaseMap* root_case_map() {
  // Created on the first call in each thread and closed when that thread ends.
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
  }();
  return map.get();
}

bool is_ascii(std::string_view s) {
  for (const char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

using Mapper = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string map_case(std::string_view s, Mapper mapper, char (*ascii)(char)) {
  // ASCII input skips both the repair and ICU; it is mapped byte by byte.
  if (is_ascii(s)) {
    std::string out(s);
    for (char& c : out) c = ascii(c);
    return out;
  }
  const std::string valid = repair_utf8(s);
  UCaseMap* map = root_case_map();
  // First guess at the output size. When ICU reports U_BUFFER_OVERFLOW_ERROR, n is the length it
  // needs, so the second call gets an exact buffer.
  std::string out(valid.size() + 16, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = mapper(map, out.data(), static_cast<int32_t>(out.size()), valid.data(),
                     static_cast<int32_t>(valid.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(n), '\0');
    status = U_ZERO_ERROR;
    n = mapper(map, out.data(), n, valid.data(), static_cast<int32_t>(valid.size()), &status);
  }
  // When ICU fails, the text comes back repaired but unmapped.
  if (U_FAILURE(status) || map == nullptr) return valid;
  out.resize(static_cast<size_t>(n));
  return out;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool is_white_space(char32_t cp) {
  // The ASCII characters tested here are the ASCII members of White_Space, so ICU is only asked
  // about the rest.
  if (cp < 0x80) return cp == ' ' || (cp >= '\t' && cp <= '\r');
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE);
}

bool is_alphabetic(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t cp) {
  const int8_t type = u_charType(static_cast<UChar32>(cp));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_alphanumeric(char32_t cp) { return is_alphabetic(cp) || is_numeric(cp); }

bool is_uppercase(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_UPPERCASE);
}

std::string_view trim_space(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size()) {
    size_t next = begin;
    if (!is_white_space(next_code_point(s, next))) break;
    begin = next;
  }
  size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last sequence (at most four bytes back).
    size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
      --start;
    }
    size_t after = start;
    const char32_t cp = next_code_point(s, after);
    // Trimming stops when the tail bytes do not form one whole sequence ending at end, such as a
    // stray continuation byte, because that reads as U+FFFD.
    if (after != end || !is_white_space(cp)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string_view> split_white_space(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  // npos means the scan is between words.
  size_t word_start = std::string_view::npos;
  while (i < s.size()) {
    const size_t at = i;
    const bool space = is_white_space(next_code_point(s, i));
    if (space && word_start != std::string_view::npos) {
      words.push_back(s.substr(word_start, at - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = at;
    }
  }
  if (word_start != std::string_view::npos) words.push_back(s.substr(word_start));
  return words;
}

std::string to_lower(std::string_view s) { return map_case(s, ucasemap_utf8ToLower, ascii_lower); }

std::string to_upper(std::string_view s) { return map_case(s, ucasemap_utf8ToUpper, ascii_upper); }

}  // namespace zelvra
