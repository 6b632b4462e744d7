// The stop words: frequent Spanish and English words that never become tokens.
#pragma once

#include <string_view>

namespace zelvra {

// True when `token` (already normalised) equals one of the stop words exactly.
bool is_stop_word(std::string_view token);

}  // namespace zelvra
