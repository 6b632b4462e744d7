/*
 * Computes SipHash-1-3 over a byte string; hash_text appends one 0xFF byte first. SipState holds
 * the four state words: absorb mixes in one 64-bit little-endian word with a single round, and
 * finalisation runs three rounds.
 */
#include "text/siphash.h"

#include <bit>
#include <string>

namespace zelvra {
namespace {

struct SipState {
  uint64_t v0 = 0x736f6d6570736575ULL;
  uint64_t v1 = 0x646f72616e646f6dULL;
  uint64_t v2 = 0x6c7967656e657261ULL;
  uint64_t v3 = 0x7465646279746573ULL;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void absorb(uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

uint64_t load_le(const unsigned char* p, size_t n) {
  uint64_t m = 0;
  for (size_t i = 0; i < n; ++i) m |= static_cast<uint64_t>(p[i]) << (8 * i);
  return m;
}

}  // namespace

uint64_t siphash13(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t len = bytes.size();
  const size_t whole = len - len % 8;
  SipState s;
  for (size_t i = 0; i < whole; i += 8) s.absorb(load_le(p + i, 8));
  // The final block holds the 0 to 7 leftover bytes and, in its top byte, the length modulo 256.
  // Example: 11 bytes give one whole block, then bytes 8 to 10 with 11 << 56.
  s.absorb(load_le(p + whole, len - whole) | (static_cast<uint64_t>(len & 0xff) << 56));
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

uint64_t hash_text(std::string_view text) {
  std::string fed;
  fed.reserve(text.size() + 1);
  fed.append(text);
  fed.push_back('\xff');
  return siphash13(fed);
}

}  // namespace zelvra
