// UTF-8 at the program's boundaries: every text that comes from outside (feeds, pages, the
// database, child processes) is checked or repaired here before the rest of the program sees it.
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

// True when `s` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view s);

// `s` with every ill-formed sequence replaced by U+FFFD, one replacement per maximal invalid
// subpart (the WHATWG decoder's rule). Valid input comes back unchanged.
std::string repair_utf8(std::string_view s);

// Reads the scalar value that starts at s[i] and moves `i` past it. An ill-formed sequence reads as
// U+FFFD and `i` moves past its maximal invalid subpart, as repair_utf8 does. Requires i < s.size().
char32_t next_code_point(std::string_view s, size_t& i);

// Appends the UTF-8 form of `cp` (a scalar value; anything else is written as U+FFFD).
void append_utf8(std::string& out, char32_t cp);

// The longest prefix of `s` holding at most `max_chars` scalar values (an ill-formed sequence counts
// as one). Never cuts inside a sequence.
std::string_view utf8_prefix(std::string_view s, size_t max_chars);

}  // namespace zelvra
