/*
 * Runs one feed download and keeps its cache row up to date. fetch_feed enters the Google News
 * gate and reads the stored validators. download_feed then sends the GET with the headers from
 * feed_request_headers and sorts the answer into a FeedResponse. fetch_feed records the status
 * with store_feed_cache, parses the body and turns the entries into articles. New validators
 * travel back in FeedFetch and are written only when the caller passes them to
 * commit_feed_validators.
 */
#include "fetcher/feed_download.h"

#include <algorithm>

#include "fetcher/feed_articles.h"
#include "fetcher/feed_parser.h"
#include "fetcher/google_news_gate.h"
#include "core/clock.h"
#include "storage/storage_write.h"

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
  // 304 is tested before the 2xx range; otherwise it would fall into the HTTP error branch.
  if (answer.status == 304) {
    out.kind = FeedResponse::Kind::not_modified;
    return out;
  }
  if (answer.status < 200 || answer.status > 299) {
    out.kind = FeedResponse::Kind::http_error;
    out.error = "HTTP " + std::to_string(answer.status);
    return out;
  }
  // A body read error is looked at only for 2xx answers, and the kind stays `failed`, so nothing
  // is cached for it.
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

Result<FeedFetch> fetch_feed(const HttpClient& client, const AppState& state, const Medio& outlet,
                             std::string_view url, bool youtube_feed, const Endpoints& endpoints) {
  // The permit lives in a local variable, so the gate stays entered through the download and the
  // parse until fetch_feed returns.
  const auto permit = enter_google_news_gate(url, endpoint_host(endpoints.google_news));
  const auto stored = read_feed_validators(state.db_path, url);
  auto answer = download_feed(client, url, stored, youtube_feed);
  switch (answer.kind) {
    case FeedResponse::Kind::failed:
      return Error{answer.error};
    case FeedResponse::Kind::not_modified:
      (void)store_feed_cache(state.db_path, url, std::nullopt, std::nullopt, answer.status, std::nullopt);
      return FeedFetch{};
    case FeedResponse::Kind::http_error:
      (void)store_feed_cache(state.db_path, url, std::nullopt, std::nullopt, answer.status, answer.error);
      return Error{answer.error};
    case FeedResponse::Kind::content:
      break;
  }
  auto parsed = parse_feed(answer.body);
  if (!parsed) return Error{"XML/RSS: " + parsed.error()};
  (void)store_feed_cache(state.db_path, url, std::nullopt, std::nullopt, answer.status, std::nullopt);

  FeedFetch fetched;
  fetched.articulos = entries_to_articulos(outlet, youtube_feed, *parsed, unix_now());
  // Nothing is pending unless at least one validator passed usable_validator.
  if (answer.etag || answer.last_modified) {
    fetched.pending_validators =
        FeedCacheRow{std::string(url), std::move(answer.etag), std::move(answer.last_modified), answer.status, std::nullopt};
  }
  return fetched;
}

Result<FeedFetch> fetch_feed(const HttpClient& client, const AppState& state, const Medio& outlet,
                             std::string_view url, bool youtube_feed) {
  // Takes the Google News host from the state's own endpoints.
  return fetch_feed(client, state, outlet, url, youtube_feed, state.endpoints);
}

void commit_feed_validators(const AppState& state, const std::optional<FeedCacheRow>& pending) {
  // No write happens when the download brought no validators.
  if (!pending) return;
  (void)store_feed_cache(state.db_path, pending->url, pending->etag, pending->last_modified, pending->status,
                         pending->error);
}

}  // namespace zelvra
