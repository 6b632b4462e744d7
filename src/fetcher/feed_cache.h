// The feed cache as the feed download sees it: the validators stored for a feed address, and the
// row states the download hands to store_feed_cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelvra {

struct StoredValidators {
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
};

// The ETag and Last-Modified stored for `url` (the address exactly as the caller passes it).
// Any failure (database, statement, no row, unreadable value) reads as nothing stored.
StoredValidators read_feed_validators(const std::filesystem::path& db_path, std::string_view url);

// One state of a feed-cache row, as store_feed_cache takes it. An absent validator keeps the
// stored one.
struct FeedCacheRow {
  std::string url;
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  int32_t status = 0;
  std::optional<std::string> error;
};

}  // namespace zelvra
