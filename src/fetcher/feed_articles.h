// Turning the entries of a parsed feed into the articles of one outlet.
//
// Pure: the clock is passed in. Only the first 22 entries are looked at (6 for a YouTube channel
// feed), dropped ones included. An entry becomes an Articulo with a cleaned headline (the outlet's
// own name cut from its end), a cleaned lead, its address, an image when one is found, a
// publication time, a format and an id; entries without a headline of at least 12 bytes, without
// an address, or older than seven days are left out. Never fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fetcher/feed_model.h"
#include "core/records.h"

namespace zelvra {

inline constexpr size_t kMaxEntriesPerFeed = 22;
inline constexpr size_t kMaxEntriesPerYoutubeFeed = 6;
inline constexpr int64_t kMaxArticleAgeSeconds = 604800;  // seven days

// The articles of `feed` for `outlet` (its slug, nombre and formato are used), in feed order.
// `youtube_feed` marks a YouTube channel feed; `now` is the download's time in Unix seconds.
std::vector<Articulo> entries_to_articulos(const Medio& outlet, bool youtube_feed, const ParsedFeed& feed,
                                           int64_t now);

// The article id: SipHash-1-3 (zero key) of slug, "|" and address, as 16 hex digits.
std::string article_id(std::string_view slug, std::string_view url);

}  // namespace zelvra
