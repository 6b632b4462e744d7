/*
 * Percent-encodes bytes against a table built at compile time, which holds one bit per encode set
 * for each printable ASCII byte, and decodes "%XX" back to bytes. Controls, DEL and bytes above
 * 0x7F are in every set by code rather than by the table.
 */
#include "net/percent_encoding.h"

#include <array>

namespace zelvra {

namespace {

// One bit per set, per ASCII byte. Sets nest, so each adds its own characters to the one before.
constexpr std::array<std::string_view, 8> kAdded{
    "",                // C0 control (controls and non-ASCII are handled in code)
    " \"<>`",          // fragment
    " \"#<>",          // query
    " \"#<>'",         // special query
    " \"#<>?^`{}",     // path
    " \"#<>?^`{}/:;=@[\\]|",        // userinfo
    " \"#<>?^`{}/:;=@[\\]|$%&+,",   // component
    " \"#<>?^`{}/:;=@[\\]|$%&+,!'()~",  // form
};

// Bit s of an entry marks membership in set s, in EncodeSet order. For example, '#' appears in
// strings 2 to 7, so its entry is 0xFC, and kFragment (bit 1) leaves it alone.
constexpr std::array<std::uint8_t, 128> build_table() {
  std::array<std::uint8_t, 128> t{};
  for (std::size_t s = 0; s < kAdded.size(); ++s) {
    for (char c : kAdded[s]) t[static_cast<unsigned char>(c)] |= static_cast<std::uint8_t>(1u << s);
  }
  return t;
}

constexpr auto kTable = build_table();

constexpr char kHex[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool in_encode_set(unsigned char b, EncodeSet set) {
  if (b < 0x20 || b > 0x7E) return true;
  return (kTable[b] & (1u << static_cast<unsigned>(set))) != 0;
}

void percent_encode_append(std::string& out, std::string_view in, EncodeSet set) {
  for (char ch : in) {
    const auto b = static_cast<unsigned char>(ch);
    // Checked before the table because space is also in the form set and would otherwise become
    // "%20".
    if (set == EncodeSet::kFormUrlencoded && b == ' ') {
      out += '+';
    } else if (in_encode_set(b, set)) {
      out += '%';
      // High nibble first, in upper case, so byte 0xC3 becomes "%C3".
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += ch;
    }
  }
}

std::string percent_encode(std::string_view in, EncodeSet set) {
  std::string out;
  out.reserve(in.size());
  percent_encode_append(out, in, set);
  return out;
}

std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Both hex digits must lie inside the input, so "%4" at the end, or "%zz", is copied
    // unchanged. A "+" is never turned into a space.
    if (in[i] == '%' && i + 2 < in.size()) {
      const int hi = hex_value(in[i + 1]);
      const int lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += in[i];
  }
  return out;
}

}  // namespace zelvra
