/*
 * Turns the raw host text of an address into its serialised form, or nothing when the text is no
 * valid host. parse_url_host is the entry point. Bracketed text goes to the IPv6 parser and
 * serialiser. Opaque hosts are only checked for forbidden code points and percent-encoded. Other
 * hosts are percent-decoded, mapped to ASCII through ICU's UTS 46 interface, and reparsed as IPv4
 * when their last label is a number. The ICU mapper is opened once and shared by all calls; the
 * other functions keep no state.
 */
#include "net/url_host.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unicode/uidna.h>

#include "net/percent_encoding.h"
#include "text/utf8.h"

namespace zelvra {

namespace {

// Tested byte by byte on UTF-8 text, so bytes of 0x80 and above never match and pass through.
bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Domains also refuse C0 controls, '%' and DEL. The domain path percent-decodes first, so "%25" in
// the input becomes '%' and is refused here.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Always returns at least one piece: "" gives {""} and "a." gives {"a", ""}, so callers may take
// back() without checking for empty.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// One part of an IPv4 address: decimal, "0x" hex or leading-zero octal. Values above 2^32 are
// clamped to 2^32, which every caller rejects anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned radix = 10;
  // The prefix picks the radix: "0x1F" is read as hex 31 and "017" as octal 15, while "0" alone
  // stays decimal. A bare "0x" leaves no digits and yields 0.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : s) {
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // A digit outside the radix fails the part, so "08" and "0xg" are not numbers.
    if (d >= radix) return std::nullopt;
    // Clamping keeps the running value from overflowing on long inputs; 2^32 is already out of
    // range for any number of parts.
    value = std::min<std::uint64_t>(value * radix + d, std::uint64_t{1} << 32);
  }
  return value;
}

// Only forbidden host code points fail. '%' and other bytes are kept, with C0 controls and bytes
// above 0x7E percent-encoded.
std::optional<std::string> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return percent_encode(input, EncodeSet::kC0Control);
}

// Pure ASCII names without an "xn--" label skip ICU and are only lower-cased by domain_to_ascii.
bool needs_idna(std::string_view domain) {
  for (char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  // A Punycode label must be checked, even in an all-ASCII name.
  for (std::string_view label : split_dots(domain)) {
    if (label.size() >= 4 && (label[0] == 'x' || label[0] == 'X') && (label[1] == 'n' || label[1] == 'N') &&
        label[2] == '-' && label[3] == '-') {
      return true;
    }
  }
  return false;
}

struct IdnaCloser {
  void operator()(UIDNA* p) const { uidna_close(p); }
};

// The mapper is built on the first call through a function-local static and closed at exit by
// IdnaCloser. If ICU cannot open it, every call gets null, and so every name that needs IDNA
// fails.
const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* p = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                   UIDNA_NONTRANSITIONAL_TO_UNICODE,
                               &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? p : nullptr);
  }();
  return idna.get();
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (!needs_idna(domain)) {
    result.reserve(domain.size());
    for (char c : domain) result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  } else {
    const UIDNA* idna = uts46();
    if (idna == nullptr) return std::nullopt;
    const std::string text = repair_utf8(domain);
    // Four bytes per input byte plus slack is the first guess. On overflow ICU reports the length
    // it needs, and the loop retries once with that size plus one.
    std::string out(text.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      UErrorCode status = U_ZERO_ERROR;
      UIDNAInfo info = UIDNA_INFO_INITIALIZER;
      const int32_t n = uidna_nameToASCII_UTF8(idna, text.data(), static_cast<int32_t>(text.size()), out.data(),
                                               static_cast<int32_t>(out.size()), &info, &status);
      if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
        out.assign(static_cast<std::size_t>(n) + 1, '\0');
        continue;
      }
      if (U_FAILURE(status)) return std::nullopt;
      // Length limits and hyphen placement are not checked for URLs; empty labels are allowed.
      constexpr uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
      // Any UTS 46 error outside the listed ones fails the host, including the bidi and ContextJ
      // checks enabled when the mapper was opened.
      if ((info.errors & ~kIgnored) != 0) return std::nullopt;
      result.assign(out.data(), static_cast<std::size_t>(n));
      break;
    }
  }
  // An empty result is no valid host. The forbidden-code-point check then covers both the
  // lower-casing path and ICU's output.
  if (result.empty()) return std::nullopt;
  for (char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

bool ends_in_a_number(std::string_view domain) {
  auto parts = split_dots(domain);
  // A trailing dot is ignored, so "1.2.3.4." is judged by "4". A lone "." or an empty name ends in
  // no number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // All-digit labels count at once. Otherwise the label must parse as an IPv4 part, so "0x1f"
  // counts but "1a" does not; "example.0x1f" then fails in parse_ipv4, and the host with it.
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_dots(input);
  // Only one trailing empty part, left by a final dot, is dropped; any other empty part fails in
  // parse_ipv4_number.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    // Every part but the last must fit in one byte.
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part fills the bytes the others left: with n parts it must be below 2^(8*(5-n)),
  // which is 2^32 for one part and 256 for four.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out += '.';
  }
  return out;
}

// Reads hex groups of up to four digits, at most one "::", and an optional dotted IPv4 tail that
// fills two pieces. piece is the next index to write, and compress is the index where "::" stood.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };
  const auto hex = [](int c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };

  // A leading ':' is valid only as "::". piece moves past the zero slot that the compression
  // stands for.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && hex(at(p)) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      // The hex digits just read were the first IPv4 number, so the position steps back to reread
      // them as decimal. The tail needs two free pieces, hence piece may be at most 6.
      p -= static_cast<std::size_t>(length);
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (at(p) < '0' || at(p) > '9') return std::nullopt;
        while (at(p) >= '0' && at(p) <= '9') {
          const int number = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A number with a leading zero, such as "01", fails.
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single ':' at the end of the text fails.
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  // Pieces written after "::" move to the end. For "1::2", 1 sits at index 0 and 2 at index 2 with
  // compress 2, and one swap moves 2 to index 7, leaving zeros between. Without "::" all eight
  // pieces must have been written.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of zero pieces, if it is longer than one piece.
  std::optional<std::size_t> compress;
  // best starts at 1, so a single zero piece is never compressed. A later run wins only when it is
  // strictly longer, so the first of equal runs is kept.
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  std::string out;
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // The previous piece already wrote its ':' separator, so one more makes "::", except at
      // index 0. The run's zeros are then skipped: [1,0,0,0,0,0,0,0] gives "1::".
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "%x", address[i]);
    out += buf;
    if (i != 7) out += ':';
  }
  return out;
}

std::optional<std::string> parse_url_host(std::string_view input, bool opaque) {
  if (!input.empty() && input.front() == '[') {
    // Bracketed text is read as IPv6 whether or not the host is opaque.
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    const auto v6 = parse_ipv6(input.substr(1, input.size() - 2));
    if (!v6) return std::nullopt;
    return "[" + serialize_ipv6(*v6) + "]";
  }
  if (opaque) return parse_opaque_host(input);
  // Escapes are decoded before IDNA, so "%41.cl" is read as "A.cl" and serialised "a.cl".
  const auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii) return std::nullopt;
  // A domain ending in a number must be a whole valid IPv4 address, or the host fails; "1.2.3.4.5"
  // fails on its part count.
  if (ends_in_a_number(*ascii)) {
    const auto v4 = parse_ipv4(*ascii);
    if (!v4) return std::nullopt;
    return serialize_ipv4(*v4);
  }
  return ascii;
}

}  // namespace zelvra
