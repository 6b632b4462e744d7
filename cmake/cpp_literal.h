// Shared by the build-time generators: a C++ string literal for any bytes.
#pragma once

#include <cstdio>
#include <string>

// Octal escapes for controls, non-ASCII bytes and "?" (no trigraphs); they cannot run into the next
// character.
inline std::string cpp_literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
