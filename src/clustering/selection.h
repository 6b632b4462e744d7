// Ordering the built stories and choosing which of them are kept.
//
// Order: more outlets first, then more articles, then the newer update (a stable sort, so equal
// stories keep their clusters' creation order). Three passes over that order take stories whose id
// is not yet taken: up to 8 stories per favourite outlet, then up to 24 per region and subregion
// pair, then the rest until 480 are held (the first two passes may alone take more). The result is
// sorted again by the same order; among equal stories the earlier pass comes first. No id occurs
// twice.
#pragma once

#include <vector>

#include "clustering/story.h"
#include "core/records.h"

namespace zelvra {

inline constexpr size_t kFavouriteQuota = 8;
inline constexpr size_t kRegionQuota = 24;
inline constexpr size_t kStoryTarget = 480;

// True when `a` comes before `b` in the story order.
bool historia_before(const Historia& a, const Historia& b);

std::vector<Historia> select_stories(std::vector<Historia> built, const OutletMap& outlets);

}  // namespace zelvra
