// Downloading one feed address: the conditional GET and the reading of its answer.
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

}  // namespace zelvra
