// Wire-copy detection: which members of a story are news-agency copy or share their text.
//
// In a story of two or more members, a member is flagged when the lower-cased form of its title,
// a space and its lead contains one of the agency markers ("(efe)", "agencia efe", "(afp)",
// "(reuters)", "associated press", "por efe", "por afp"), or when another member from a different
// outlet has a lead that overlaps its own: both leads have at least 8 lead tokens and the tokens
// they share are at least 0.72 of the smaller lead's tokens. A member of a one-article story is
// never flagged.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "clustering/features.h"
#include "core/records.h"

namespace zelvra {

// True when the lower-cased "titulo bajada" holds an agency marker.
bool has_wire_marker(std::string_view titulo, std::string_view bajada);

// One flag per entry of `members` (input positions into `articles` and `features`), in order.
std::vector<bool> wire_copy_flags(std::span<const size_t> members,
                                  std::span<const Articulo> articles,
                                  std::span<const TokenFeatures> features);

}  // namespace zelvra
