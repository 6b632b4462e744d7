// Character classes and word splitting for the clustering's token rules, over UTF-8 text.
//
// White space is the Unicode White_Space property; alphanumeric is Alphabetic or a numeric general
// category (Nd, Nl, No); uppercase is the Uppercase property. Bytes that are not valid UTF-8 read
// as U+FFFD, which is none of these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvra::clustering {

// Decodes the code point at `pos` and moves `pos` past it.
char32_t next_code_point(std::string_view s, size_t& pos);

bool is_white_space(char32_t cp);
bool is_alphanumeric(char32_t cp);
bool is_uppercase(char32_t cp);
bool is_alphabetic(char32_t cp);

// The non-empty pieces of `s` between runs of white space, in order.
std::vector<std::string_view> split_white_space(std::string_view s);

// Full lower-casing (root locale); ASCII text takes a byte-wise shortcut with the same result.
std::string to_lower(std::string_view s);

}  // namespace zelvra::clustering
