// Inside outlet discovery (see discovery.h): what both branches share once the input passed its
// checks, and the branches themselves. Only the discovery files include this header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fetcher/discovery.h"
#include "net/url.h"

namespace zelvra::discovery {

inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 "
    "Safari/537.36";

struct Context {
  std::string input;  // the trimmed text with a scheme
  Url url;            // the input parsed
  std::string host;   // lower-cased host of the input
  std::string base;   // scheme "://" host, with the port when it is not the scheme's default
  LocationGuess guess;
  std::string host_name;  // site_name_from_host(host)
  const Endpoints& endpoints;
  HttpClient client;
  DiscoverResult result;  // checks collected so far
};

// What a site's page and the steps after it found out about the site.
struct SiteFindings {
  bool page_loaded = false;
  std::string name;
  std::string description;
  std::string language;
  std::vector<std::string> declared_feeds;
};

// The language, name, description and declared feeds that the head of a site's page states, over
// what `site` holds; `final_url` is the page's address after redirects.
void read_head(const Context& ctx, std::string_view head, std::string_view final_url, SiteFindings& site);

// scheme "://" host [":" port]: the port stays when the address names a non-default one.
std::string base_address(const Url& url, std::string_view host);

// The body as text: invalid UTF-8 replaced.
std::string page_text(const HttpResponse& answer);

// The result fields every answer of a branch fills (checks already collected stay).
void set_outcome(DiscoverResult& r, bool ok, std::string_view method, std::string message);
void set_samples(DiscoverResult& r, const FeedSummary& summary);
void set_location(DiscoverResult& r, const LocationGuess& guess);

DiscoverResult discover_youtube(Context& ctx);
DiscoverResult discover_site(Context& ctx);

}  // namespace zelvra::discovery
