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

}  // namespace zelvra
