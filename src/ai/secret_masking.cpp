#include "ai/secret_masking.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "text/utf8.h"

namespace zelvra {
namespace {

constexpr size_t kNoMatch = std::string_view::npos;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of the `digits` hex digits at text[at], or -1.
long hex_at(std::string_view text, size_t at, size_t digits) {
  if (at > text.size() || text.size() - at < digits) return -1;
  long value = 0;
  for (size_t k = 0; k < digits; ++k) {
    const int d = hex_digit(text[at + k]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// The UTF-16 unit written "\uXXXX" at text[at], or -1.
long json_unit_at(std::string_view text, size_t at) {
  if (text.size() - std::min(at, text.size()) < 2 || text[at] != '\\' || text[at + 1] != 'u') return -1;
  return hex_at(text, at + 2, 4);
}

// The character that the two-character JSON escape "\c" stands for; 0 when there is none.
char short_escape(char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

// One character of the key: its bytes, and its scalar value when they are well-formed (an
// ill-formed byte can only be spelled byte by byte).
struct KeyChar {
  std::string_view bytes;
  std::optional<char32_t> code_point;
};

// Finds the spellings of one key in a text. The spellings of a character can have different
// lengths ("%" as it stands or as "%25"), so the places where a spelling of the key so far may end
// are followed as a set.
class KeyMatcher {
 public:
  explicit KeyMatcher(std::string_view secret) {
    for (size_t i = 0; i < secret.size();) {
      const size_t start = i;
      const char32_t cp = next_code_point(secret, i);
      const std::string_view bytes = secret.substr(start, i - start);
      chars_.push_back({bytes, is_valid_utf8(bytes) ? std::optional<char32_t>(cp) : std::nullopt});
    }
  }

  // Where the longest spelling of the whole key that starts at text[start] ends; kNoMatch if none.
  size_t match_end(std::string_view text, size_t start) {
    const char first = text[start];
    if (first != chars_.front().bytes.front() && first != '%' && first != '\\' && first != '+') return kNoMatch;
    ends_.assign(1, start);
    for (const KeyChar& c : chars_) {
      next_.clear();
      for (const size_t at : ends_) add_char_ends(text, at, c);
      if (next_.empty()) return kNoMatch;
      std::ranges::sort(next_);
      next_.erase(std::unique(next_.begin(), next_.end()), next_.end());
      ends_.swap(next_);
    }
    return ends_.back();
  }

 private:
  // Adds to next_ where each spelling of `c` that starts at text[at] ends.
  void add_char_ends(std::string_view text, size_t at, const KeyChar& c) {
    if (c.code_point) add_json_escape_end(text, at, *c.code_point);
    // Byte by byte: as it stands, as "%XX", or a space as "+".
    bytes_at_.assign(1, at);
    for (const char byte : c.bytes) {
      bytes_next_.clear();
      for (const size_t p : bytes_at_) {
        if (p >= text.size()) continue;
        if (text[p] == byte || (byte == ' ' && text[p] == '+')) bytes_next_.push_back(p + 1);
        if (text[p] == '%' && hex_at(text, p + 1, 2) == static_cast<unsigned char>(byte)) bytes_next_.push_back(p + 3);
      }
      if (bytes_next_.empty()) return;
      bytes_at_.swap(bytes_next_);
    }
    next_.insert(next_.end(), bytes_at_.begin(), bytes_at_.end());
  }

  // A JSON escape of the whole character: "\/", "\"", "\\" and the like, "\uXXXX", or a surrogate pair.
  void add_json_escape_end(std::string_view text, size_t at, char32_t cp) {
    if (at + 1 >= text.size() || text[at] != '\\') return;
    const char escaped = short_escape(text[at + 1]);
    if (escaped != 0 && static_cast<unsigned char>(escaped) == cp) next_.push_back(at + 2);
    const long unit = json_unit_at(text, at);
    if (unit < 0) return;
    if (cp < 0x10000) {
      if (static_cast<char32_t>(unit) == cp) next_.push_back(at + 6);
      return;
    }
    const char32_t high = 0xD800 + ((cp - 0x10000) >> 10);
    const char32_t low = 0xDC00 + ((cp - 0x10000) & 0x3FF);
    if (static_cast<char32_t>(unit) == high && json_unit_at(text, at + 6) == static_cast<long>(low)) {
      next_.push_back(at + 12);
    }
  }

  std::vector<KeyChar> chars_;
  std::vector<size_t> ends_, next_, bytes_at_, bytes_next_;
};

}  // namespace

std::string hide_secret(std::string_view text, std::string_view secret, size_t max_chars) {
  if (secret.empty()) return std::string(utf8_prefix(text, max_chars));
  KeyMatcher matcher(secret);
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < text.size() && chars < max_chars;) {
    if (const size_t end = matcher.match_end(text, i); end != kNoMatch) {
      out += kHiddenSecret;
      chars += kHiddenSecret.size();
      i = end;
      continue;
    }
    const size_t start = i;
    (void)next_code_point(text, i);
    out.append(text.substr(start, i - start));
    ++chars;
  }
  if (chars > max_chars) out.resize(utf8_prefix(out, max_chars).size());
  return out;
}

std::string hide_secret(std::string_view text, std::string_view secret) {
  return hide_secret(text, secret, std::string_view::npos);
}

}  // namespace zelvra
