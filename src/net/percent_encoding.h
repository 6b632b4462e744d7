// Percent-encoding and decoding of URL parts, with the encode sets of the URL parser.
//
// Encoding works on UTF-8 bytes: every set contains all bytes above 0x7E, so a non-ASCII code
// point always becomes its UTF-8 bytes, each as "%XX" with upper-case hex digits.
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

enum class EncodeSet {
  kC0Control,     // C0 controls and everything above "~"
  kFragment,      // C0 + space " < > `
  kQuery,         // C0 + space " # < >
  kSpecialQuery,  // query + '
  kPath,          // query + ? ^ ` { }
  kUserinfo,      // path + / : ; = @ [ \ ] |
  kComponent,     // userinfo + $ % & + ,
  kFormUrlencoded,  // component + ! ' ( ) ~ (space is written as "+")
};

// Whether byte `b` is in `set`.
bool in_encode_set(unsigned char b, EncodeSet set);

// Appends `in` to `out`, writing every byte of `set` as "%XX". With kFormUrlencoded a space
// becomes "+".
void percent_encode_append(std::string& out, std::string_view in, EncodeSet set);
std::string percent_encode(std::string_view in, EncodeSet set);

// "%XX" becomes its byte; a "%" not followed by two hex digits is kept as it is. The result is
// bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view in);

}  // namespace zelvra
