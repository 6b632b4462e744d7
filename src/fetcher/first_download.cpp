/*
 * Runs the first download of a newly added outlet. It calls fetch_feed for each of the outlet's
 * own feeds, then for at most one Google News search feed, then for its YouTube channel feed, and
 * merges the results into one FirstDownload through take. Failed fetches are dropped without a
 * trace. Only whether the own feeds brought any article decides the Google News step.
 */
#include "fetcher/first_download.h"

#include <algorithm>
#include <iterator>

#include "fetcher/discovery_helpers.h"
#include "fetcher/feed_download.h"
#include "fetcher/sync.h"
#include "text/unicode.h"

namespace zelvra {

namespace {

// Appends what one download brought; answers whether it brought any article.
bool take(FirstDownload& into, Result<FeedFetch>&& fetched) {
  // A failed fetch adds nothing and counts as bringing nothing.
  if (!fetched) return false;
  const bool brought = !fetched->articulos.empty();
  into.articulos.insert(into.articulos.end(), std::make_move_iterator(fetched->articulos.begin()),
                        std::make_move_iterator(fetched->articulos.end()));
  if (fetched->pending_validators) into.pending_validators.push_back(std::move(*fetched->pending_validators));
  return brought;
}

}  // namespace

// This is a plain substring test, so an address that holds the host anywhere, even in its query,
// counts.
bool lists_google_news_feed(const Medio& outlet, const Endpoints& endpoints) {
  const std::string_view host = endpoint_host(endpoints.google_news);
  return std::any_of(outlet.rss_urls.begin(), outlet.rss_urls.end(),
                     [&](const std::string& url) { return url.find(host) != std::string::npos; });
}

FirstDownload first_download(const Medio& outlet, const HttpClient& client, const AppState& state) {
  FirstDownload result;
  bool brought = false;
  for (const auto& url : outlet.rss_urls) {
    // The fetch is on the left of `||` so that it still runs after an earlier feed has brought
    // articles; `brought` stays true once set.
    brought = take(result, fetch_feed(client, state, outlet, url, false)) || brought;
  }
  // Google News is tried when the own feeds brought no article, including feeds that answered with
  // none, and not when an own feed already contains the Google News host.
  if (!brought && !lists_google_news_feed(outlet, state.endpoints)) {
    if (auto gn = google_news_url(outlet, state.endpoints)) take(result, fetch_feed(client, state, outlet, *gn, false));
  }
  if (outlet.youtube_channel_id) {
    const std::string_view channel = trim_space(*outlet.youtube_channel_id);
    if (!channel.empty()) {
      take(result, fetch_feed(client, state, outlet, youtube_channel_feed_url(state.endpoints, channel), true));
    }
  }
  return result;
}

}  // namespace zelvra
