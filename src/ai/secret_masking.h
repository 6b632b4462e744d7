// Hiding the user's key in error texts that quote what a service or the transport sent back.
//
// A service that rejects a key often echoes it, and not always as it stands: inside a JSON string
// ("\/", "\"", "\\", the short control escapes, "\uXXXX" with hex digits in either case, a
// surrogate pair for a character beyond U+FFFF) or inside an address or a form (each byte as "%XX"
// with hex digits in either case, "+" for a space). Encoders mix these freely, character by
// character, so every character of the key is matched in any of its spellings. Each occurrence,
// whatever its spelling, becomes "***".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvra {

inline constexpr std::string_view kHiddenSecret = "***";

// `text` with every spelling of `secret` replaced by "***" (the longest one where spellings of
// different lengths start at the same place). An empty secret leaves the text alone.
std::string hide_secret(std::string_view text, std::string_view secret);

// The first `max_chars` characters (Unicode scalar values) of hide_secret(text, secret), without
// working through the rest of a long text. The key is hidden before the cut, so a key that the cut
// would have split is hidden whole.
std::string hide_secret(std::string_view text, std::string_view secret, size_t max_chars);

}  // namespace zelvra
