// Outlet discovery: from any address the user typed (a site, a feed, a YouTube channel) to a
// suggestion of how to follow that outlet.
//
// The attempts come in a fixed order: a YouTube channel (its id from the address or its page, then
// its channel feed); otherwise the address itself as a feed, the feeds its page declares, the
// standard feed paths of the site (at most 7 probes in all), and last a Google News search feed
// for the site. Every step that was made leaves a check line, in Spanish, for the page to show.
//
// Only the four input checks fail; every network or content failure after them is a result with
// `ok` false. Requests go one after the other through one client of 9 seconds per request;
// nothing is cached or stored and the Google News gate is not taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "fetcher/discovery_helpers.h"
#include "net/endpoints.h"
#include "net/http_client.h"

namespace zelvra {

inline constexpr unsigned kDiscoveryTimeoutSeconds = 9;
inline constexpr size_t kDiscoveryMaxProbes = 7;
inline constexpr size_t kDiscoveryHeadBytes = 120'000;

struct DiscoverResult {
  bool ok = false;
  std::string method;  // youtube, rss_direct, rss_auto, google_news or unavailable
  std::string message;
  std::optional<std::string> warning;  // google_news only
  std::vector<std::string> checks;     // in the order they were made
  std::string sitio_web;
  std::string rss_url;  // empty without a feed (and for a channel)
  std::optional<std::string> youtube_channel_id;
  std::string suggested_name;
  std::string suggested_description;
  std::string suggested_idioma;
  std::string suggested_formato;
  std::string suggested_region;
  std::string suggested_subregion;
  std::string suggested_pais;
  uint64_t sample_count = 0;
  std::vector<std::string> sample_titles;
};

// Discovers how to follow the outlet at `address`. `endpoints` gives the YouTube and Google News
// addresses and YouTube's host names.
Result<DiscoverResult> discover_feed(std::string_view address, const Endpoints& endpoints);

// GETs `address` and reads it as a feed with entries. Errors: "Error de red: ...", "HTTP n",
// "Error leyendo respuesta: ..." or "No es un feed RSS/Atom válido con noticias".
Result<FeedSummary> probe_feed(const HttpClient& client, std::string_view address);

// The JSON object of a result, its 17 keys in field order.
std::string discover_result_json(const DiscoverResult& r);

}  // namespace zelvra
