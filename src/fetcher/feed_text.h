// Small text helpers the feed readers share.
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

// `s` without leading and trailing ASCII white space (space, tab, CR, LF), as addresses and
// language codes are written in feeds.
std::string_view trim_ascii(std::string_view s);

}  // namespace zelvra
