// Downloading one feed address: fetch_feed, the whole download of an outlet's feed into articles
// with the feed cache, and download_feed, its conditional GET and the reading of the answer.
//
// Callers of fetch_feed (the sync run, adding an outlet) keep the pending validators of each
// successful download and hand them to commit_feed_validators after insert_articulos succeeded.
//
// The request carries the fixed User-Agent and, except for YouTube channel feeds, If-None-Match
// and If-Modified-Since from the stored validators (only non-empty ones); no other header. The
// answer is sorted into: not modified (304), content (2xx, with its usable validators and the
// whole body), an HTTP error (any other status: "HTTP " and the number), or a failure before or
// while reading the answer ("Red: " or "Lectura: " and the client's message).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fetcher/feed_cache.h"
#include "storage/app_state.h"
#include "core/records.h"
#include "core/result.h"
#include "net/endpoints.h"
#include "net/http_client.h"

namespace zelvra {

inline constexpr std::string_view kFeedUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Zelvra/1.2";

// The headers of a feed request.
std::vector<HttpHeader> feed_request_headers(const StoredValidators& stored, bool youtube_feed);

// An ETag or Last-Modified answer value as the cache may keep it: used only when every byte is a
// horizontal tab or lies in 0x20-0x7E (an empty value included); otherwise absent.
std::optional<std::string> usable_validator(const std::optional<std::string>& value);

struct FeedResponse {
  enum class Kind { not_modified, content, http_error, failed };
  Kind kind = Kind::failed;
  int32_t status = 0;                       // the answer's status; 0 when none arrived
  std::string error;                        // http_error and failed: the text to fail with
  std::optional<std::string> etag;          // content: usable ETag
  std::optional<std::string> last_modified;  // content: usable Last-Modified
  std::string body;                         // content: the whole body
};

FeedResponse download_feed(const HttpClient& client, std::string_view url, const StoredValidators& stored,
                           bool youtube_feed);

// What a successful feed download brought: the outlet's articles, and the validators of a 2xx
// answer that still wait to be stored.
struct FeedFetch {
  std::vector<Articulo> articulos;
  // Stored by commit_feed_validators once the caller committed `articulos`, so an unchanged
  // feed is never skipped (304) before its articles were kept. None when the answer had none.
  std::optional<FeedCacheRow> pending_validators;
};

// Downloads one feed of `outlet`, in this order: the Google News gate (addresses containing the
// Google News host of `endpoints`; the permit is held until return), the stored validators, the
// conditional request, then:
//   304            -> status stored, no articles;
//   other non-2xx  -> status and "HTTP n" stored, fails with "HTTP n";
//   no answer      -> fails with "Red: ..."; body unreadable -> "Lectura: ..."; not a feed ->
//                     "XML/RSS: ..." (nothing stored for these three);
//   2xx feed       -> status stored without error, the entries converted to articles, the
//                     validators returned for commit_feed_validators.
// Cache write failures are ignored. `youtube_feed` marks a YouTube channel feed: no validators
// are sent, but its row is read and written as any other.
// The Google News host comes from `state.endpoints`, or from `endpoints` when given.
Result<FeedFetch> fetch_feed(const HttpClient& client, const AppState& state, const Medio& outlet,
                             std::string_view url, bool youtube_feed);
Result<FeedFetch> fetch_feed(const HttpClient& client, const AppState& state, const Medio& outlet,
                             std::string_view url, bool youtube_feed, const Endpoints& endpoints);

// Stores the validators of a download whose articles were committed. Failures are ignored.
void commit_feed_validators(const AppState& state, const std::optional<FeedCacheRow>& pending);

}  // namespace zelvra
