// Unicode helpers shared by the text cleaner, the feed conversion, discovery and clustering.
//
// White space is the Unicode White_Space property (tab to carriage return, space, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). Case mapping is ICU's full
// mapping in the root locale, so one character may become several ("ß" upper-cases to "SS").
// Input that is not valid UTF-8 is read with U+FFFD in place of each bad sequence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvra {

bool is_white_space(char32_t cp);
bool is_alphabetic(char32_t cp);    // Alphabetic property
bool is_numeric(char32_t cp);       // general category Nd, Nl or No
bool is_alphanumeric(char32_t cp);  // alphabetic or numeric
bool is_uppercase(char32_t cp);     // Uppercase property

// `s` without leading and trailing white space.
std::string_view trim_space(std::string_view s);

// The words of `s`: the non-empty pieces between runs of white space, in order.
std::vector<std::string_view> split_white_space(std::string_view s);

// Full lower- and upper-casing.
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);

}  // namespace zelvra
