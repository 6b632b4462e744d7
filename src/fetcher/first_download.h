// The first download of an outlet the user just added, so that it does not stay empty until the
// next sync: its own feeds in order; the Google News search feed of its site only when none of them
// brought an article and none of them is already a Google News address; and its YouTube channel
// feed whenever it has a channel id. Every failure is dropped: what came is what counts.
#pragma once

#include <vector>

#include "core/records.h"
#include "fetcher/feed_cache.h"
#include "net/endpoints.h"
#include "net/http_client.h"
#include "storage/app_state.h"

namespace zelvra {

inline constexpr unsigned kNewOutletTimeoutSeconds = 14;

struct FirstDownload {
  std::vector<Articulo> articulos;  // every article brought, in download order, repeats included
  // Validators of the successful downloads, to store once `articulos` were committed.
  std::vector<FeedCacheRow> pending_validators;
};

FirstDownload first_download(const Medio& outlet, const HttpClient& client, const AppState& state);

// True when one of the outlet's own feeds is a Google News address (contains its host).
bool lists_google_news_feed(const Medio& outlet, const Endpoints& endpoints);

}  // namespace zelvra
