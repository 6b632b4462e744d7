#include "clustering/normalize_token.h"

#include <array>

#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

// Base letters of U+00C0..U+00FF, one character each; '.' marks a character that is dropped
// (Ã Å Æ Ç Ð Õ × Ø Ý Þ ß and their lower-case forms, ÷, ÿ).
constexpr std::string_view kLatin1Letters =
    "aaa.a...eeeeiiii.nooo.o..uuuu..."
    "aaa.a...eeeeiiii.nooo.o..uuuu...";

// What each ASCII character becomes: letters in lower case, digits themselves, 0 when dropped.
constexpr std::array<char, 128> kAsciiKept = [] {
  std::array<char, 128> kept{};
  for (char c = 'a'; c <= 'z'; ++c) kept[static_cast<size_t>(c)] = c;
  for (char c = 'A'; c <= 'Z'; ++c) kept[static_cast<size_t>(c)] = static_cast<char>(c - 'A' + 'a');
  for (char c = '0'; c <= '9'; ++c) kept[static_cast<size_t>(c)] = c;
  return kept;
}();

}  // namespace

std::string normalize_token(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_normalized(text, out);
  return out;
}

void append_normalized(std::string_view text, std::string& out) {
  // Room for the whole text at once, written through a pointer.
  const size_t kept = out.size();
  out.resize(kept + text.size());
  out.resize(kept + write_normalized(text, out.data() + kept));
}

size_t write_normalized(std::string_view text, char* const begin) {
  char* w = begin;
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      // Written in any case and kept only when it is not dropped: `w` never passes `pos`.
      const char kept_as = kAsciiKept[static_cast<unsigned char>(c)];
      *w = kept_as;
      w += kept_as != 0 ? 1 : 0;
      ++pos;
      continue;
    }
    const auto lead = static_cast<unsigned char>(c);
    if (lead >= 0xC2 && lead <= 0xDF && pos + 1 < text.size() &&
        (static_cast<unsigned char>(text[pos + 1]) & 0xC0) == 0x80) {
      // A two-byte character: only U+00C0..U+00FF (lead byte C3) can be a letter of the table.
      if (lead == 0xC3) {
        const char base = kLatin1Letters[static_cast<unsigned char>(text[pos + 1]) - 0x80];
        if (base != '.') *w++ = base;
      }
      pos += 2;
      continue;
    }
    const char32_t cp = next_code_point(text, pos);
    if (cp >= 0xC0 && cp <= 0xFF) {
      const char base = kLatin1Letters[cp - 0xC0];
      if (base != '.') *w++ = base;
    }
  }
  return static_cast<size_t>(w - begin);
}

}  // namespace zelvra
