#include "fetcher/feed_download.h"

#include <algorithm>

namespace zelvra {

std::vector<HttpHeader> feed_request_headers(const StoredValidators& stored, bool youtube_feed) {
  std::vector<HttpHeader> headers = {{"User-Agent", std::string(kFeedUserAgent)}};
  if (youtube_feed) return headers;
  if (stored.etag && !stored.etag->empty()) headers.push_back({"If-None-Match", *stored.etag});
  if (stored.last_modified && !stored.last_modified->empty()) {
    headers.push_back({"If-Modified-Since", *stored.last_modified});
  }
  return headers;
}

std::optional<std::string> usable_validator(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  const bool visible = std::all_of(value->begin(), value->end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 0x20 && b <= 0x7E);
  });
  if (!visible) return std::nullopt;
  return value;
}

FeedResponse download_feed(const HttpClient& client, std::string_view url, const StoredValidators& stored,
                           bool youtube_feed) {
  FeedResponse out;
  auto result = client.get(std::string(url), feed_request_headers(stored, youtube_feed));
  if (!result.ok()) {
    out.error = "Red: " + result.error;
    return out;
  }
  auto& answer = *result.response;
  out.status = static_cast<int32_t>(answer.status);
  if (answer.status == 304) {
    out.kind = FeedResponse::Kind::not_modified;
    return out;
  }
  if (answer.status < 200 || answer.status > 299) {
    out.kind = FeedResponse::Kind::http_error;
    out.error = "HTTP " + std::to_string(answer.status);
    return out;
  }
  if (answer.body_error) {
    out.error = "Lectura: " + *answer.body_error;
    return out;
  }
  out.kind = FeedResponse::Kind::content;
  out.etag = usable_validator(answer.header("ETag"));
  out.last_modified = usable_validator(answer.header("Last-Modified"));
  out.body = std::move(answer.body);
  return out;
}

}  // namespace zelvra
