/*
 * Reads the cached ETag and Last-Modified for one feed address from the feed_cache table of the
 * database at `db_path`.
 */
#include "fetcher/feed_cache.h"

#include "storage/db.h"

namespace zelvra {

StoredValidators read_feed_validators(const std::filesystem::path& db_path, std::string_view url) {
  auto conn = open_db(db_path);
  if (!conn) return {};
  auto stmt = conn->prepare("SELECT etag, last_modified FROM feed_cache WHERE url = ?1");
  if (!stmt || !stmt->bind_text(1, url)) return {};
  auto row = stmt->step();
  if (!row || !*row) return {};
  auto etag = stmt->optional_text(0);
  auto last_modified = stmt->optional_text(1);
  // An absent result from either column discards both, so a row yields validators only when both
  // columns read.
  if (!etag || !last_modified) return {};
  return {std::move(*etag), std::move(*last_modified)};
}

}  // namespace zelvra
