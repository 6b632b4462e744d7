// Outlet discovery: the input checks, the choice of branch and what both branches share.
#include <algorithm>

#include "fetcher/discovery_steps.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {

namespace discovery {

std::string base_address(const Url& url, std::string_view host) {
  std::string base = url.scheme() + "://" + std::string(host);
  if (url.port()) base += ":" + std::to_string(*url.port());
  return base;
}

// Bad UTF-8 sequences are repaired so the text can be pattern-matched and later written as JSON.
std::string page_text(const HttpResponse& answer) { return repair_utf8(answer.body); }

void set_outcome(DiscoverResult& r, bool ok, std::string_view method, std::string message) {
  r.ok = ok;
  r.method = std::string(method);
  r.message = std::move(message);
}

void set_samples(DiscoverResult& r, const FeedSummary& summary) {
  r.sample_count = summary.item_count;
  r.sample_titles = summary.sample_titles;
}

void set_location(DiscoverResult& r, const LocationGuess& guess) {
  r.suggested_region = guess.region;
  r.suggested_subregion = guess.subregion;
  r.suggested_pais = guess.pais;
}

}  // namespace discovery

namespace {

bool is_youtube_host(std::string_view host, const Endpoints& endpoints) {
  // A substring test, so any host that contains a listed domain anywhere, subdomains included,
  // goes to the YouTube branch.
  return std::any_of(endpoints.youtube_domains.begin(), endpoints.youtube_domains.end(),
                     [&](const std::string& domain) { return host.find(domain) != std::string_view::npos; });
}

}  // namespace

Result<DiscoverResult> discover_feed(std::string_view address, const Endpoints& endpoints) {
  const std::string_view trimmed = trim_space(address);
  if (trimmed.empty()) return Error{"Ingresa la dirección web, feed RSS o canal de YouTube del medio."};
  std::string input(trimmed);
  if (!input.starts_with("http://") && !input.starts_with("https://")) input = "https://" + input;

  auto url = Url::parse(input);
  if (!url) return Error{"La dirección no parece una URL válida (ej: https://www.biobiochile.cl)."};
  if (!url->host() || url->host()->empty()) return Error{"La URL no incluye un dominio válido."};
  std::string host = to_lower(*url->host());
  // A host without a dot, such as a bare word, is rejected before any network request.
  if (host.find('.') == std::string::npos) {
    return Error{"Ingresa un dominio completo (ej: biobiochile.cl o bbc.com)."};
  }

  // input and url are moved in, so later code reads them through ctx; base starts empty because it
  // needs ctx.url and is filled on the next line.
  discovery::Context ctx{std::move(input),
                         std::move(*url),
                         host,
                         "",
                         guess_location(host),
                         site_name_from_host(host),
                         endpoints,
                         make_client(kDiscoveryTimeoutSeconds),
                         {}};
  ctx.base = discovery::base_address(ctx.url, ctx.host);
  if (is_youtube_host(ctx.host, endpoints)) return discovery::discover_youtube(ctx);
  return discovery::discover_site(ctx);
}

}  // namespace zelvra
