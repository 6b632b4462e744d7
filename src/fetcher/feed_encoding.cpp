/*
 * Turns downloaded feed bytes into valid UTF-8. feed_bytes_to_utf8 first looks for byte order
 * marks and the UTF-16 form of "<?", then for the label returned by declared_encoding. Latin-1
 * family labels go to windows1252_to_utf8, other labels go to ICU through convert_with_icu, and
 * the remaining cases go to utf8_or_repaired. utf8_or_repaired keeps valid UTF-8, repairs text
 * that holds at least one valid multi-byte sequence, and otherwise reads it as windows-1252. The
 * result views either the input or `storage`, so the caller must keep both alive while using it.
 */
#include "fetcher/feed_encoding.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>

#include "text/utf8.h"

namespace zelvra {
namespace {

// windows-1252 at 0x80..0x9F; the five undefined bytes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Labels read as windows-1252 (the WHATWG Encoding list for that encoding).
constexpr std::string_view kWindows1252Labels[] = {
    "ansi_x3.4-1968", "ascii",     "cp1252",   "cp819",      "csisolatin1", "ibm819",
    "iso-8859-1",     "iso-ir-100", "iso8859-1", "iso88591",  "iso_8859-1",  "iso_8859-1:1987",
    "l1",             "latin1",    "us-ascii", "windows-1252", "x-cp1252"};

// Labels are compared exactly against the trimmed, lower-cased label, so every entry must be lower
// case.
constexpr std::string_view kUtf8Labels[] = {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8",
                                            "unicode20utf8", "x-unicode20utf8"};

// Labels of UTF-16 and UTF-32: a declaration naming them over bytes without a byte order mark
// or zero bytes is a mislabelled ASCII-compatible feed.
constexpr std::string_view kWideLabels[] = {"utf-16", "utf-16le", "utf-16be", "utf-32",
                                            "utf-32le", "utf-32be", "ucs-2", "unicode"};

template <size_t N>
bool contains(const std::string_view (&list)[N], std::string_view s) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

// Changes only ASCII letters, so the result does not depend on the locale.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The encoding label of an XML declaration at the start of `text`, lower-cased; empty if none.
std::string declared_encoding(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  // The declaration must come first after whitespace; a UTF-8 mark before it never reaches this
  // point, because feed_bytes_to_utf8 handles marks earlier.
  if (text.substr(i, 5) != "<?xml") return {};
  const size_t end = text.find("?>", i);
  // Only a declaration closed within 1024 bytes of its start is read; a longer one gives no label.
  if (end == std::string_view::npos || end - i > 1024) return {};
  const std::string_view decl = text.substr(i, end - i);
  const size_t key = decl.find("encoding");
  if (key == std::string_view::npos) return {};
  // Skips the 8 letters of "encoding", then any spaces, tabs and "=".
  size_t p = key + 8;
  while (p < decl.size() && (decl[p] == ' ' || decl[p] == '=' || decl[p] == '\t')) ++p;
  if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return {};
  const char quote = decl[p];
  const size_t close = decl.find(quote, p + 1);
  if (close == std::string_view::npos) return {};
  // With encoding = 'ISO-8859-1' the quoted text is trimmed and lower-cased to "iso-8859-1".
  std::string_view label = decl.substr(p + 1, close - p - 1);
  while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  return ascii_lower(label);
}

// Converts with an ICU converter; false when ICU does not know `charset` or fails.
bool convert_with_icu(std::string_view bytes, const char* charset, std::string& out) {
  UErrorCode status = U_ZERO_ERROR;
  // A first call with no target only measures the output; U_BUFFER_OVERFLOW_ERROR is the expected
  // answer, and any other failure (such as an unknown charset) ends here.
  const int32_t need = ucnv_convert("UTF-8", charset, nullptr, 0, bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
  // One extra byte leaves room for ICU's terminating NUL; the resize below drops it.
  out.assign(static_cast<size_t>(need) + 1, '\0');
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_convert("UTF-8", charset, out.data(), static_cast<int32_t>(out.size()),
                                 bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<size_t>(n));
  // Output is repaired when it is not valid UTF-8, so a successful conversion always gives valid
  // UTF-8.
  if (!is_valid_utf8(out)) out = repair_utf8(out);
  return true;
}

// Length of the multi-byte sequence a lead byte announces, 0 for a byte that cannot lead one.
size_t announced_length(unsigned char c) {
  // 0xC0, 0xC1 and 0xF5 and above never lead a valid sequence, so they return 0.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

bool has_valid_multibyte_sequence(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const size_t n = announced_length(static_cast<unsigned char>(s[i]));
    // One valid sequence is enough to treat the text as damaged UTF-8. "caf\xE9" has none, because
    // 0xE9 announces three bytes and only one is left, so it is read as windows-1252 instead.
    if (n != 0 && i + n <= s.size() && is_valid_utf8(s.substr(i, n))) return true;
  }
  return false;
}

std::string_view utf8_or_repaired(std::string_view bytes, std::string& storage) {
  if (is_valid_utf8(bytes)) return bytes;
  storage = has_valid_multibyte_sequence(bytes) ? repair_utf8(bytes) : windows1252_to_utf8(bytes);
  return storage;
}

}  // namespace

std::string windows1252_to_utf8(std::string_view bytes) {
  std::string out;
  // Reserves about one extra byte per eight input bytes for multi-byte output.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes below 0x80 are copied unchanged, 0x80-0x9F go through kCp1252High, and 0xA0-0xFF equal
    // their code point.
    if (c < 0x80) out.push_back(ch);
    else if (c < 0xA0) append_utf8(out, kCp1252High[c - 0x80]);
    else append_utf8(out, c);
  }
  return out;
}

std::string_view feed_bytes_to_utf8(std::string_view bytes, std::string& storage) {
  // Past the end, `at` returns 0x100, which no byte comparison matches, so short input never
  // matches a mark.
  const auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100; };
  const char* wide = nullptr;
  size_t mark = 0;
  // After a UTF-8 mark is stripped, the declaration is not consulted.
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    return utf8_or_repaired(bytes.substr(3), storage);
  } else if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) {
    wide = "UTF-32LE", mark = 4;
  } else if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) {
    wide = "UTF-32BE", mark = 4;
  } else if (at(0) == 0xFF && at(1) == 0xFE) {
    wide = "UTF-16LE", mark = 2;
  } else if (at(0) == 0xFE && at(1) == 0xFF) {
    wide = "UTF-16BE", mark = 2;
  } else if (at(0) == '<' && at(1) == 0 && at(2) == '?' && at(3) == 0) {
    wide = "UTF-16LE";
  } else if (at(0) == 0 && at(1) == '<' && at(2) == 0 && at(3) == '?') {
    wide = "UTF-16BE";
  }
  if (wide != nullptr) {
    if (convert_with_icu(bytes.substr(mark), wide, storage)) return storage;
    // When ICU fails, the bytes fall back to the UTF-8 path.
    return utf8_or_repaired(bytes, storage);
  }

  const std::string label = declared_encoding(bytes);
  if (label.empty() || contains(kUtf8Labels, label) || contains(kWideLabels, label)) {
    return utf8_or_repaired(bytes, storage);
  }
  // Latin-1 family labels are read as windows-1252, so 0x80-0x9F become the windows-1252
  // characters.
  if (contains(kWindows1252Labels, label)) {
    // Pure ASCII reads the same either way; skip the copy.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      return bytes;
    }
    storage = windows1252_to_utf8(bytes);
    return storage;
  }
  // Any other label is tried with ICU; when ICU does not know it, the bytes are handled as UTF-8.
  if (convert_with_icu(bytes, label.c_str(), storage)) return storage;
  return utf8_or_repaired(bytes, storage);
}

}  // namespace zelvra
