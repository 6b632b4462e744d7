// SipHash-1-3 under the all-zero key pair: the hash behind article ids and story ids.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelvra {

// SipHash-1-3 (one compression round per 8-byte block, three finalisation rounds) with both
// 64-bit keys zero, over exactly the bytes of `bytes`.
uint64_t siphash13(std::string_view bytes);

// The hash of a text as ids are made from it: its UTF-8 bytes followed by one byte 0xFF.
uint64_t hash_text(std::string_view text);

}  // namespace zelvra
