// Standard Base64 (RFC 4648 alphabet, with padding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvra {

std::string base64_encode(std::string_view bytes);

// Strict: only the standard alphabet, length a multiple of four, padding only at the end and
// unused bits zero. Anything else (white space included) gives nothing.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace zelvra
