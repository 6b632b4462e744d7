// The cleaner of every headline, lead and title taken from feeds and pages.
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

// Longest text clean_text keeps, in Unicode scalar values.
inline constexpr size_t kCleanTextMaxChars = 360;

// In this order: every tag (`<` up to the next `>`) becomes one space; a fixed list of character
// references is decoded, one reference after the other over the whole text ("&amp;" first, so
// "&amp;lt;" ends as "<"; references outside the list stay as written); white space is trimmed at
// both ends; every run of white space becomes one space; the first 360 characters are kept.
// White space is Unicode white space. Bad UTF-8 in the input reads as U+FFFD.
std::string clean_text(std::string_view text);

}  // namespace zelvra
